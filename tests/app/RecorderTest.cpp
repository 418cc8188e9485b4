// RecorderTest.cpp — the desktop's recorder: the Replays directory's names and rotation,
// and a recording that reads back while its run goes on, its screenshots delivered.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Recorder.h"
#include "TempDirectory.h"
#include "headless/ScriptHost.h"

namespace {

std::chrono::system_clock::time_point localTime(int year, int month, int day, int h, int m, int s) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

} // namespace

TEST(Recorder, ARunIsNamedByItsStartAndTheLastFiveAreKept) {
    const auto start = localTime(2026, 12, 22, 6, 30, 15);
    EXPECT_EQ(Recorder::nameFor(start), "2026-12-22-063015.ktreplay");
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::vector<std::string> after; // with the new run's name
        std::string next;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {}, "2026-12-22-063015.ktreplay"},
        {"four kept",
         {"2026-01-01-000001.ktreplay", "2026-01-01-000002.ktreplay", "2026-01-01-000003.ktreplay",
          "2026-01-01-000004.ktreplay"},
         {"2026-01-01-000001.ktreplay", "2026-01-01-000002.ktreplay", "2026-01-01-000003.ktreplay",
          "2026-01-01-000004.ktreplay"},
         "2026-12-22-063015.ktreplay"},
        {"the oldest goes, other files stay",
         {"2025-06-01-120000.ktreplay", "2024-06-01-120000.ktreplay", "2026-03-01-120000.ktreplay",
          "2026-02-01-120000.ktreplay", "2026-01-01-120000-2.ktreplay", "notes.txt",
          "game.ktreplay", "2026-01-01-12000x.ktreplay", "2026-01-01-120000-.ktreplay"},
         {"2025-06-01-120000.ktreplay", "2026-01-01-120000-.ktreplay",
          "2026-01-01-120000-2.ktreplay", "2026-01-01-12000x.ktreplay",
          "2026-02-01-120000.ktreplay", "2026-03-01-120000.ktreplay", "game.ktreplay", "notes.txt"},
         "2026-12-22-063015.ktreplay"},
        {"the same second twice",
         {"2026-12-22-063015.ktreplay"},
         {"2026-12-22-063015.ktreplay"},
         "2026-12-22-063015-2.ktreplay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory dir;
        for (const std::string& name : c.before) std::ofstream(dir.path / name) << "x";
        const std::filesystem::path next = Recorder::nextInRotation(dir.path, start);
        std::vector<std::string> names = dir.names();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.after);
        EXPECT_EQ(next, dir.path / c.next);
    }
}

// The file reads at every moment of the run: what was handed over is on disk, whole.
TEST(Recorder, TheFileReadsWhileTheRunGoesOnAndTheShotComesWithItsMark) {
    TempDirectory dir;
    const std::filesystem::path file = dir.path / "sub" / "run.ktreplay";
    auto inner = std::make_shared<ScriptHost>();
    Screen screen;
    screen.draw([](Screen::Bits& b) { b[100] = 0xA5; });
    Recorder recorder(file, inner, screen);
    RecordingHost& host = *recorder.host();

    std::optional<Screen::Bits> delivered;
    std::atomic<bool> done{false};
    host.now();
    host.requestScreenshot(
        [&](const Screen::Bits& bits) {
            delivered = bits;
            done = true;
        },
        3);
    for (int i = 0; i < 1300; ++i) { // past the first hand-off at 1 s
        host.mouse();
        host.idle();
        host.now();
    }
    auto records = [&] {
        auto read = Replay::load(file.string());
        return std::holds_alternative<Replay::File>(read) ? std::get<Replay::File>(read).records
                                                          : -1;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((records() < 600 || !done) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(records(), 600); // written, though the run has not ended
    ASSERT_TRUE(done.load());
    EXPECT_EQ((*delivered)[100], 0xA5);

    host.quit();
    recorder.close();
    auto read = Replay::load(file.string());
    ASSERT_TRUE(std::holds_alternative<Replay::File>(read)) << std::get<std::string>(read);
    const Replay::File& f = std::get<Replay::File>(read);
    EXPECT_TRUE(f.complete);
    EXPECT_EQ(f.shots, 1);
    // The clock, the shot, the calls, the checks at ticks 60 and 120 (1,300 idles of the
    // scripted host's 1/600 s), the quit; the pointer never moved unasked.
    EXPECT_EQ(f.records, 1 + 1 + 1300 * 2 + 2 + 1);
}
