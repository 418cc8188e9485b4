// RecorderTest.cpp — the desktop's recorder: the file of --record, and a recording that reads back
// while its run goes on, its screenshots delivered.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/Recorder.h"
#include "headless/ScriptHost.h"
#include "support/TempDirectory.h"
#include "support/WholeFile.h"

// --record never truncates a file that is there unless told to (--overwrite).
namespace {

// What a walk of the file's records found.
struct Walked {
    int64_t records = 0;
    int64_t shots = 0;
    bool complete = false;
    std::string damage;
};

Walked walked(const Replay::File& file) {
    Walked w;
    Replay::Cursor cursor(file.body, file.format);
    for (Replay::Record r; cursor.next(r) == Replay::Cursor::Step::record;)
        w.shots += r.kind == Replay::Record::Kind::screenshot ? 1 : 0;
    w.records = cursor.records();
    w.complete = cursor.complete();
    w.damage = cursor.damage();
    return w;
}

} // namespace

TEST(Recorder, TheRecordFileMustBeNewUnlessItMayBeReplaced) {
    TempDirectory dir;
    const auto precious = dir.path / "precious.ktreplay";
    TempDirectory::write(precious, "a real game");
    struct Case {
        std::filesystem::path file;
        bool replace;
        bool opens;
        std::string after;
    };
    const std::vector<Case> cases = {
        {precious, false, false, "a real game"},
        {dir.path / "sub" / "fresh.ktreplay", false, true, ""},
        {precious, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string() + (c.replace ? " replaced" : ""));
        const int descriptor = Recorder::openForRecord(c.file, c.replace);
        EXPECT_EQ(descriptor >= 0, c.opens);
        if (descriptor >= 0) ::close(descriptor);
        EXPECT_EQ(wholeFile(c.file), c.after);
    }
}

// The file reads at every moment of the run: what was handed over is on disk, whole.
TEST(Recorder, TheFileReadsWhileTheRunGoesOnAndTheShotComesWithItsMark) {
    TempDirectory dir;
    const std::filesystem::path file = dir.path / "sub" / "run.ktreplay";
    auto inner = std::make_shared<ScriptHost>();
    Screen screen;
    screen.draw([](Screen::Bits& b) { b[100] = 0xA5; });
    Recorder recorder(file, Recorder::openForRecord(file, false));
    recorder.begin(Replay::header(Replay::Facts{}));
    RecordingHost host(
        inner, screen, [&recorder](RecordingHost::Chunk c) { recorder.take(std::move(c)); },
        [&inner] { return inner->mouse().where; });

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
        return std::holds_alternative<Replay::File>(read)
                   ? walked(std::get<Replay::File>(read)).records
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
    const Walked f = walked(std::get<Replay::File>(read));
    EXPECT_EQ(f.damage, "");
    EXPECT_TRUE(f.complete);
    EXPECT_EQ(f.shots, 1);
    // The clock, the shot, the calls, the checks at ticks 60 and 120 (1,300 idles of the
    // scripted host's 1/600 s), the quit; the pointer never moved unasked.
    EXPECT_EQ(f.records, 1 + 1 + 1300 * 2 + 2 + 1);
}
