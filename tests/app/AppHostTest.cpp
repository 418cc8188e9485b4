// AppHostTest.cpp — the desktop host bridge: clicks and events, the speaker volume, the
// files in the data directory, and the clock while the window is minimised.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/AppHost.h"
#include "app/Platform.h"
#include "game/Game.h"
#include "game/ScoreFile.h"
#include "quickdraw/Screen.h"
#include "support/TempDirectory.h"
#include "support/WholeFile.h"
#include "toolbox/Toolbox.h"

namespace {
struct AppHostTest : ::testing::Test {
    TempDirectory dir;
    Preferences prefs{dir.path / "Preferences"};
    AppHost host{dir.path / "Kiv Tesmarok", prefs};
};
} // namespace

TEST_F(AppHostTest, StartsWithTheMouseAtItsRestingPlaceAndTheArrow) {
    EXPECT_EQ(host.mouse().where, Point(256, 170));
    EXPECT_FALSE(host.mouse().down);
    const AppHost::CursorState c = host.cursorState();
    EXPECT_EQ(c.kind, CursorKind::arrow);
    EXPECT_EQ(c.pin, Rect(0, 0, 511, 341));
    host.setCursor(CursorKind::cross, Rect(0, 0, 511, 290));
    EXPECT_EQ(host.cursorState().kind, CursorKind::cross);
    EXPECT_EQ(host.cursorState().pin, Rect(0, 0, 511, 290));
}

TEST_F(AppHostTest, TwoClicksQueueTwoEventsButCountOnce) {
    host.mouseDown(Point(10, 20));
    host.mouseUp(Point(11, 20));
    host.mouseDown(Point(30, 40));
    host.keyDown(113);
    EXPECT_TRUE(host.takeClick());
    EXPECT_FALSE(host.takeClick());
    EXPECT_EQ(host.takeEvent(), HostEvent::mouseDown(Point(10, 20)));
    EXPECT_EQ(host.takeEvent(), HostEvent::mouseDown(Point(30, 40)));
    EXPECT_EQ(host.takeEvent(), HostEvent::keyDown(113));
    EXPECT_EQ(host.takeEvent(), std::nullopt);
}

TEST_F(AppHostTest, FlushingForgetsTheClickButNotTheHeldButton) {
    host.mouseDown(Point(5, 6));
    host.flushEvents();
    EXPECT_EQ(host.takeEvent(), std::nullopt);
    EXPECT_FALSE(host.takeClick());
    EXPECT_TRUE(host.mouse().down) << "held until the release";
    host.mouseUp(Point(600, -3));
    EXPECT_FALSE(host.mouse().down);
    EXPECT_EQ(host.mouse().where, Point(600, -3)) << "the host keeps the unclipped position";
    EXPECT_EQ(host.takeEvent(), std::nullopt) << "a release queues nothing";
}

TEST_F(AppHostTest, TheVolumeDefaultsToFiveAndIsClampedWhenStored) {
    EXPECT_EQ(host.soundVolume(), 5);
    struct Case {
        int64_t set, stored;
    };
    for (const Case c : {Case{9, 7}, Case{-3, 0}, Case{4, 4}, Case{7, 7}, Case{0, 0}}) {
        SCOPED_TRACE(c.set);
        host.setSoundVolume(c.set);
        EXPECT_EQ(host.soundVolume(), c.stored);
        prefs.flush();
        EXPECT_EQ(Preferences(dir.path / "Preferences").integer("SpeakerVolume"), c.stored);
    }
}

TEST_F(AppHostTest, FilesRoundTripAcrossRestartsInTheDataDirectory) {
    EXPECT_EQ(host.readFile("KTscores"), std::nullopt);
    const std::vector<uint8_t> bytes{0, 1, 2, 255, 0, 7};
    ASSERT_TRUE(host.writeFile("KTscores", bytes));
    EXPECT_EQ(host.readFile("KTscores"), bytes);
    AppHost restarted(dir.path / "Kiv Tesmarok", prefs);
    EXPECT_EQ(restarted.readFile("KTscores"), bytes);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "Kiv Tesmarok" / "KTscores"));
}

TEST_F(AppHostTest, AWriteThatCannotHappenAnswersFalse) {
    TempDirectory::write(dir.path / "blocker", "");
    AppHost blocked(dir.path / "blocker" / "Kiv Tesmarok", prefs);
    EXPECT_FALSE(blocked.writeFile("KTscores", {1, 2, 3}));
    EXPECT_EQ(blocked.readFile("KTscores"), std::nullopt);
}

// A score file that is there but cannot be read gives no bytes (the game's "Could not read
// file" alert), not "none" (which would have the game create the file over it); even a
// write then leaves it as it is.
TEST_F(AppHostTest, AScoreFileThatCannotBeReadGivesNoBytesAndStays) {
    const auto scores = dir.path / "Kiv Tesmarok" / "KTscores";
    std::filesystem::create_directories(scores);
    TempDirectory::write(scores / "inside", "kept");
    EXPECT_EQ(host.readFile("KTscores"), std::vector<uint8_t>{});
    EXPECT_FALSE(host.writeFile("KTscores", {1, 2, 3}));
    EXPECT_TRUE(std::filesystem::is_directory(scores));
    EXPECT_EQ(wholeFile(scores / "inside"), "kept");
    EXPECT_FALSE(std::filesystem::exists(dir.path / "Kiv Tesmarok" / "KTscores.new"));
}

// The game on the desktop host: the unreadable file is reported as a short one, and as
// long as the alert is cancelled nothing is written.
TEST_F(AppHostTest, TheGameReportsAnUnreadableScoreFileAndWritesNothing) {
    const auto scores = dir.path / "Kiv Tesmarok" / "KTscores";
    std::filesystem::create_directories(scores);
    Screen screen;
    Toolbox tb(std::make_shared<AppHost>(dir.path / "Kiv Tesmarok", prefs), screen);
    Game game(tb);
    EXPECT_FALSE(game.ReadScores("KTscores"));
    EXPECT_EQ(game.fileError, "Could not read file, Error = -39");
    EXPECT_EQ(game.gScoresOK, 0) << "so no score of this run is written";
    EXPECT_TRUE(std::filesystem::is_directory(scores));
    EXPECT_TRUE(std::filesystem::is_empty(scores));
}

TEST_F(AppHostTest, BeepOnlyRaisesTheAlertFlag) {
    EXPECT_FALSE(host.alertRequest().load());
    host.beep();
    EXPECT_TRUE(host.alertRequest().exchange(false));
}

// Two runs of the game on one data directory, each with the table it read at start: a
// score saved by one is still there after the other saves.
TEST_F(AppHostTest, TwoRunsKeepEachOthersScores) {
    const auto table = [](std::vector<HighScore> entries) {
        std::vector<HighScore> all(10, HighScore{0, " "});
        std::copy(entries.begin(), entries.end(), all.begin());
        return ScoreFile::bytes(all);
    };
    const HighScore alice{16000, "Alice"}, anna{16300, "Anna"}, bert{11975, "Bert"};
    ASSERT_TRUE(host.writeFile("KTscores", table({alice})));
    AppHost a(dir.path / "Kiv Tesmarok", prefs), b(dir.path / "Kiv Tesmarok", prefs);
    ASSERT_EQ(a.readFile("KTscores"), table({alice}));
    ASSERT_EQ(b.readFile("KTscores"), table({alice}));
    ASSERT_TRUE(b.writeFile("KTscores", table({alice, bert})));
    ASSERT_TRUE(a.writeFile("KTscores", table({anna, alice})));
    EXPECT_EQ(host.readFile("KTscores"), table({anna, alice, bert}));
    // A's next score merges with the file again, Bert still in it.
    const HighScore again{20000, "Anna"};
    ASSERT_TRUE(a.writeFile("KTscores", table({again, anna, alice})));
    EXPECT_EQ(host.readFile("KTscores"), table({again, anna, alice, bert}));
}

// A file that turned into something no game writes since it was read is left alone.
TEST_F(AppHostTest, AFileThatIsNoLongerATableIsNotWrittenOver) {
    const std::vector<uint8_t> empty = ScoreFile::bytes(std::vector<HighScore>(10, {0, " "}));
    ASSERT_TRUE(host.writeFile("KTscores", empty));
    ASSERT_EQ(host.readFile("KTscores"), empty);
    TempDirectory::write(dir.path / "Kiv Tesmarok" / "KTscores", "a replay, say");
    std::vector<uint8_t> mine = empty;
    mine[3] = 0x10; // any new table
    EXPECT_FALSE(host.writeFile("KTscores", mine));
    EXPECT_EQ(wholeFile(dir.path / "Kiv Tesmarok" / "KTscores"), "a replay, say");
}

TEST_F(AppHostTest, AStoredVolumeOutsideZeroToSevenIsTheDefault) {
    struct Case {
        std::string stored;
        int64_t volume;
    };
    for (const Case& c : {Case{"0", 0}, Case{"7", 7}, Case{"3", 3}, Case{"8", 5}, Case{"1000", 5},
                          Case{"-1", 5}, Case{"loud", 5}}) {
        SCOPED_TRACE(c.stored);
        TempDirectory::write(dir.path / "Preferences", "SpeakerVolume=" + c.stored + "\n");
        Preferences stored(dir.path / "Preferences");
        EXPECT_EQ(AppHost(dir.path, stored).soundVolume(), c.volume);
    }
}

// With no data directory the files live for the run in memory: the game's scores are
// kept until it ends, and nothing lands in the working directory.
TEST_F(AppHostTest, WithoutADataDirectoryFilesAreKeptInMemory) {
    AppHost memory(std::nullopt, prefs);
    EXPECT_EQ(memory.readFile("KTscores"), std::nullopt);
    ASSERT_TRUE(memory.writeFile("KTscores", {1, 2, 3}));
    EXPECT_EQ(memory.readFile("KTscores"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(memory.pathFor("KTscores"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "KTscores"));
}

// Waits until the real uptime has moved on by `seconds` (a span of real time to pass).
static void letTimePass(double seconds) {
    const double until = uptimeSeconds() + seconds;
    while (uptimeSeconds() < until) std::this_thread::yield();
}

TEST_F(AppHostTest, WhileTheWindowIsAwayTheClockStandsStillAndTheGameWaits) {
    const double wentAway = uptimeSeconds();
    host.setAway(true);
    const double left = host.now();
    letTimePass(0.05);
    EXPECT_EQ(host.now(), left);

    std::atomic<bool> waited{false};
    std::thread game([&] {
        host.idle();
        waited = true;
    });
    letTimePass(0.05);
    EXPECT_FALSE(waited.load()); // still asleep: the window is away
    host.setAway(false);
    game.join(); // wakes once the window is back
    EXPECT_TRUE(waited.load());
    // The time away (at least 0.1 s) never reaches the game's clock.
    EXPECT_LT(host.now() - left, uptimeSeconds() - wentAway - 0.09);
    const double shown = host.now();
    letTimePass(0.02);
    EXPECT_GT(host.now(), shown); // and it goes on again
}
