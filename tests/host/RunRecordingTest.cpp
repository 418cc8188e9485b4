// RunRecordingTest.cpp — the one run-recording policy of the interactive hosts: a run
// counts once a wave has gone on for five seconds in a row on the host's clock, once; the
// recording the writer gets is a whole file; and its aim marks read the input's own view
// of the pointer, leaving a button's release place to the game.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "QuietInputHost.h"
#include "host/RunRecording.h"
#include "replay/Replay.h"
#include "support/RecordWalk.h"

namespace {

// The window side on a clock a test sets, or that moves 1/600 s per wait.
class ClockedInputHost : public QuietInputHost {
public:
    double time = 0.0;
    double now() override { return time; }
    void idle() override { time += 1.0 / 600.0; }
};

// The file's bytes as a host would keep them: the header, then each hand-off framed.
class BytesWriter : public RunRecording::Writer {
public:
    std::vector<uint8_t> bytes;
    int64_t lastHandOffs = 0;

    void begin(const std::vector<uint8_t>& header) override {
        bytes.insert(bytes.end(), header.begin(), header.end());
    }
    void take(RecordingHost::Chunk chunk) override {
        const std::vector<uint8_t> block = blocks.block(chunk.body);
        bytes.insert(bytes.end(), block.begin(), block.end());
        if (chunk.last) ++lastHandOffs;
    }

private:
    Replay::BlockWriter blocks;
};

// A run recorded on the window side, into bytes.
struct RecordedRun {
    explicit RecordedRun(int64_t startedAt = 0) : run(input, screen, writer, startedAt) {}
    std::shared_ptr<ClockedInputHost> input = std::make_shared<ClockedInputHost>();
    Screen screen;
    BytesWriter writer;
    RunRecording run;
};

const Rect aimingBand(16, 75, 496, 234);

struct Stretch {
    double seconds;
    bool wave; // the cursor pinned to the aiming band, else to the whole screen
};

// Looks once a tick through the stretches; the moment of each look that said the run
// came to count.
std::vector<double> countingLooks(const std::vector<Stretch>& stretches) {
    RecordedRun w;
    ClockedInputHost* input = w.input.get();
    std::vector<double> said;
    int64_t tick = 0;
    for (const Stretch& s : stretches) {
        input->setCursor(s.wave ? CursorKind::cross : CursorKind::arrow,
                         s.wave ? aimingBand : wholeScreenPin);
        const int64_t end = tick + static_cast<int64_t>(s.seconds * 60);
        for (; tick < end; ++tick) {
            input->time = static_cast<double>(tick) / 60.0;
            if (w.run.watch()) said.push_back(input->time);
        }
    }
    EXPECT_EQ(w.run.counts(), !said.empty());
    return said;
}

} // namespace

TEST(RunRecording, ARunCountsOnceItsWaveHasGoneOnFiveSecondsInARow) {
    struct Case {
        const char* what;
        std::vector<Stretch> stretches;
        std::optional<double> countsAt;
    };
    const std::vector<Case> cases = {
        {"title screens only", {{60, false}}, std::nullopt},
        {"a wave just short of five seconds",
         {{10, false}, {4.95, true}, {30, false}},
         std::nullopt},
        {"a wave of five seconds", {{10, false}, {6, true}}, 15.0},
        {"a long game counts once", {{1, false}, {300, true}, {5, false}, {300, true}}, 6.0},
        {"the seconds must come in a row",
         {{2, false}, {4, true}, {1, false}, {4, true}, {1, false}, {6, true}},
         17.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> said = countingLooks(c.stretches);
        if (!c.countsAt) {
            EXPECT_TRUE(said.empty());
            continue;
        }
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NEAR(said[0], *c.countsAt, 1e-9);
    }
}

// The host's clock stands still while the window or the page is away: a wave left
// standing there has not gone on.
TEST(RunRecording, TimeAwayFromAWaveDoesNotCount) {
    RecordedRun w;
    w.input->setCursor(CursorKind::cross, aimingBand);
    w.input->time = 3.0;
    for (int look = 0; look < 6000; ++look) EXPECT_FALSE(w.run.watch()); // a minute of looks
    w.input->time = 7.99;
    EXPECT_FALSE(w.run.watch());
    w.input->time = 8.0;
    EXPECT_TRUE(w.run.watch());
}

// What the writer got is a recording that reads: the header with the run's start, the
// game's calls, the quit.
TEST(RunRecording, TheWriterGetsTheWholeFile) {
    RecordedRun w(1798000000);
    RecordingHost& host = *w.run.host();
    host.now();
    for (int i = 0; i < 700; ++i) { // past the first hand-off at 1 s
        host.mouse();
        host.idle();
        host.now();
    }
    host.quit();
    auto read = Replay::read(w.writer.bytes);
    ASSERT_TRUE(std::holds_alternative<Replay::File>(read)) << std::get<std::string>(read);
    const RecordWalk walk(std::move(std::get<Replay::File>(read)));
    EXPECT_EQ(walk.file.facts.startedAt, 1798000000);
    EXPECT_EQ(walk.damage, "");
    EXPECT_TRUE(walk.complete);
    EXPECT_GE(walk.file.blocks, 2);
    EXPECT_EQ(w.writer.lastHandOffs, 1);
    // The clock, the calls, the check at tick 60 (700 waits of 1/600 s), the quit.
    EXPECT_EQ(walk.records.size(), size_t{1 + 700 * 2 + 1 + 1});
}

// The recording in front of the host marks the pointer once a tick; that reading takes
// nothing from the game, whose next reading after the press still gets the release place.
TEST(RunRecording, TheAimMarksLeaveTheReleasePlaceToTheGame) {
    RecordedRun w;
    ClockedInputHost* window = w.input.get();
    RecordingHost& recording = *w.run.host();
    const Point press(100, 300), movedOn(200, 40);
    recording.now();
    window->mouseDown(press);
    ASSERT_TRUE(recording.takeEvent());
    window->mouseUp(press);
    window->mouseMoved(movedOn);
    for (int i = 0; i < 20; ++i) recording.idle(); // two ticks on
    recording.now();                               // a new tick: the pointer is marked
    EXPECT_EQ(recording.mouse().where, press);
    EXPECT_EQ(recording.mouse().where, movedOn);
}
