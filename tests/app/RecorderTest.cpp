// RecorderTest.cpp — the desktop's recorder: the file of --record, and a recording that reads back
// while its run goes on, its screenshots delivered.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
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

// A file that may be replaced is emptied only once the run records (a run that ends
// before, with no display, leaves it whole); a FIFO is refused at once, never waited on.
TEST(Recorder, TheRecordFileMustBeNewUnlessItMayBeReplaced) {
    TempDirectory dir;
    const auto precious = dir.path / "precious.ktreplay";
    const auto fifo = dir.path / "fifo.ktreplay";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    struct Case {
        std::filesystem::path file;
        bool replace;
        bool records; // the run got as far as its recording's header
        bool opens;
        std::optional<std::string> after;
    };
    const std::vector<Case> cases = {
        {precious, false, true, false, "a real game"},
        {dir.path / "sub" / "fresh.ktreplay", false, true, true, "header"},
        {precious, true, false, true, "a real game"},
        {precious, true, true, true, "header"},
        {fifo, true, true, false, std::nullopt},
        {fifo, false, true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string() + (c.replace ? " replaced" : "") +
                     (c.records ? ", recorded" : ""));
        TempDirectory::write(precious, "a real game");
        const int descriptor = Recorder::openForRecord(c.file, c.replace);
        EXPECT_EQ(descriptor >= 0, c.opens);
        if (descriptor >= 0) {
            Recorder recorder(c.file, descriptor);
            if (c.records) recorder.begin({'h', 'e', 'a', 'd', 'e', 'r'});
        }
        if (c.after) {
            EXPECT_EQ(wholeFile(c.file), *c.after);
        }
    }
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
}

// A run whose file could not be made records nothing and says so (the title shows it).
TEST(Recorder, ARecorderWithoutAFileIsStoppedFromTheStart) {
    Recorder recorder("unmade.ktreplay", -1);
    EXPECT_TRUE(recorder.stopped());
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
