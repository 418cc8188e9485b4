// ProgramFlowTest.cpp — the game's start-up and waves: the generator's seed, the wave
// table, the clock task and a pause, and the main program's attract cycle.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/GameWorld.h"

namespace {

// Taken together, the cases give the rule: seconds times 60, rounded down and cut to 32 bits, with
// 1 put in place of a result whose low 31 bits are all 0 or all 1. The sign bit alone does not
// count, which is why 0x80000001 passes through unchanged.
TEST(ClockSeed, IsTheHostClockInTicksNeverAFrozenSeed) {
    struct Case {
        double seconds;
        int32_t seed;
    };
    const Case cases[] = {
        {0.0, 1},                                // headless runs start at 0
        {1.0 / 60.0 - 1e-9, 1},                  // not yet a tick: still 0, so 1
        {100.0, 6000},                           // 6000 ticks
        {100.0 + 0.5 / 60.0, 6000},              // rounded down
        {0x7FFFFFFF / 60.0, 1},                  // would stay at 0 for good
        {0x80000000 / 60.0, 1},                  // only the sign bit: cleared to 0
        {0xFFFFFFFF / 60.0, 1},                  // 0x7FFFFFFF once the sign bit goes
        {(0x100000000 + 5) / 60.0, 5},           // the low 32 bits
        {0x80000001 / 60.0, int32_t(0x80000001)} // sign bit kept: the generator drops it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Game::ClockSeed(c.seconds), c.seed);
    }
}

// The seed taken while the notice screen waits, before anything draws a number.
int32_t seedAtNotice(double hostStart) {
    // The host's clock starts at hostStart, so the script times and the limit below are offsets
    // from it.
    GameWorld w(hostStart);
    int32_t seen = 0;
    // The exception leaves the main program from inside its wait, and runMain hands back its text.
    // Getting "seen" therefore proves that the seed was read by this call.
    w.host->at(hostStart + 0.5, ScriptHost::call([&](ScriptHost&) {
                   seen = w.tb.randSeed;
                   throw GameStop{"seen"};
               }));
    EXPECT_EQ(w.runMain(hostStart + 5.0), "seen");
    return seen;
}

TEST(KivTesmarok, SeedsTheGeneratorFromTheHostClock) {
    EXPECT_EQ(seedAtNotice(0.0), 1);      // the toolbox's tick count would give 0
    EXPECT_EQ(seedAtNotice(100.0), 6000); // and here 0 as well
}

TEST(NewWave, FollowsTheWaveTable) {
    struct Case {
        int64_t wave, multiplier, low0, high0, low1, high1, bombs;
    };
    // With a = 0 or 1 from the first draw and b = 0 to 3 from the second, the ICBM count is 10 + b
    // + (a + 1) * (wave - 1), at most 30. Wave 10 with a = 1 gives 28 + b, so 28 to 30. The
    // multiplier is (wave + 1) / 2 in whole numbers, at most 6; smart bombs start at wave 5 with
    // wave - 3, at most 5.
    const Case cases[] = {
        {1, 1, 10, 13, 10, 13, 0},  {2, 1, 11, 14, 12, 15, 0},  {3, 2, 12, 15, 14, 17, 0},
        {4, 2, 13, 16, 16, 19, 0},  {5, 3, 14, 17, 18, 21, 2},  {6, 3, 15, 18, 20, 23, 3},
        {7, 4, 16, 19, 22, 25, 4},  {8, 4, 17, 20, 24, 27, 5},  {9, 5, 18, 21, 26, 29, 5},
        {10, 5, 19, 22, 28, 30, 5}, {11, 6, 20, 23, 30, 30, 5}, {12, 6, 21, 24, 30, 30, 5},
        {13, 6, 22, 25, 30, 30, 5}, {14, 6, 23, 26, 30, 30, 5},
    };
    GameWorld w;
    Game& g = w.game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        g.pWave = 1; // player 2's copy, to see the selector read
        g.gWave2 = c.wave;
        // Ordered sets, so begin and rbegin below are the smallest and largest count met over the
        // 399 seeds.
        std::map<int64_t, std::set<int64_t>> counts; // by the first draw
        for (int32_t seed = 1; seed < 400; ++seed) {
            w.tb.randSeed = seed;
            // Rehearses the two draws NewWave is expected to make, noting the first and the seed
            // after both; the seed is then put back so that NewWave meets the same numbers. From
            // wave 2 on the two groups have different ranges, so drawing in the other order would
            // fail the limits below.
            const int64_t a = g.Rand(2);
            g.Rand(4);
            const int32_t afterTwo = w.tb.randSeed;
            w.tb.randSeed = seed;
            g.NewWave();
            EXPECT_EQ(w.tb.randSeed, afterTwo); // two draws, no more
            counts[a].insert(g.gICBMsLeft);
            EXPECT_EQ(g.gMultiplier, c.multiplier);
            EXPECT_EQ(g.gBombsLeft, c.bombs);
        }
        EXPECT_EQ(*counts[0].begin(), c.low0);
        EXPECT_EQ(*counts[0].rbegin(), c.high0);
        EXPECT_EQ(*counts[1].begin(), c.low1);
        EXPECT_EQ(*counts[1].rbegin(), c.high1);
    }
}

TEST(NewWave, FillsTheBasesAndEmptiesThePools) {
    GameWorld w;
    Game& g = w.game;
    g.gWave1 = 3;
    g.gLeftAmmo = g.gCenterAmmo = g.gRightAmmo = 2;
    g.gLeftShown = g.gCenterShown = g.gRightShown = 0;
    g.gABMs = 3;
    g.gBursts = 7;
    g.gICBMs = 4;
    g.gBombs = 1;
    g.NewWave();
    for (int64_t n :
         {g.gLeftAmmo, g.gCenterAmmo, g.gRightAmmo, g.gLeftShown, g.gCenterShown, g.gRightShown})
        EXPECT_EQ(n, 10);
    for (int64_t n : {g.gABMs, g.gBursts, g.gICBMs, g.gBombs}) EXPECT_EQ(n, 0);
    // Asks for the pyramids to be drawn again; DrawAllAmmo clears the flag.
    EXPECT_EQ(g.gAmmoChanged, 1);
}

TEST(NewGame, StartsEachPlayerAtTheLevelsFirstWave) {
    struct Case {
        int64_t level1, level2, wave1, wave2;
    };
    // A level's first wave is 2 * level - 1: levels 3 and 2 start at waves 5 and 3.
    const Case cases[] = {{1, 1, 1, 1}, {3, 2, 5, 3}, {4, 1, 7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level1);
        GameWorld w;
        Game& g = w.game;
        g.gStartLevel1 = c.level1;
        g.gStartLevel2 = c.level2;
        // A different city is lost in each list, so a NewGame that rebuilt just one list would
        // leave a sum of 1 below.
        g.gCities1[2].alive = 0;
        g.gCities2[5].alive = 0;
        // All five selectors point at player 2 beforehand; a new game has to turn them back to
        // player 1, which is 0.
        g.pScore = g.pBonusAt = g.pCitiesLeft = g.pWave = g.pCities = 1;
        g.NewGame();
        EXPECT_EQ(g.gWave1, c.wave1);
        EXPECT_EQ(g.gWave2, c.wave2);
        EXPECT_EQ(g.gCitiesLeft1, 6);
        EXPECT_EQ(g.gCitiesLeft2, 6);
        for (int64_t i = 0; i < 6; ++i) EXPECT_EQ(g.gCities1[i].alive + g.gCities2[i].alive, 2);
        EXPECT_EQ(g.pScore + g.pBonusAt + g.pCitiesLeft + g.pWave + g.pCities, 0);
        EXPECT_EQ(g.gPlayer, 1);
    }
    // Level 3's first wave: multiplier 3 and two smart bombs.
    GameWorld w;
    w.game.gStartLevel1 = 3;
    w.game.NewGame();
    w.game.NewWave();
    EXPECT_EQ(w.game.gMultiplier, 3);
    EXPECT_EQ(w.game.gBombsLeft, 2);
}

TEST(Rand, IsTheGeneratorsMagnitudeModuloN) {
    GameWorld w;
    for (int32_t seed : {1, 16807, 123456789}) {
        SCOPED_TRACE(seed);
        // A second generator with its own seed, run in step with the game's to predict each draw.
        Toolbox other(w.host, w.screen);
        other.randSeed = seed;
        w.tb.randSeed = seed;
        // Just the low 16 bits of n count: 65536 + 9 acts as 9, and 0 gives 0 without a division.
        for (int64_t n : {1, 2, 7, 512, 65536 + 9, 0}) {
            const int64_t r = other.random();
            const int64_t expected = n % 65536 == 0 ? 0 : (r < 0 ? -r : r) % (n % 65536);
            EXPECT_EQ(w.game.Rand(n), expected) << n;
        }
        EXPECT_EQ(w.tb.randSeed, other.randSeed); // Rand(0) drew as well
    }
}

TEST(ClockTask, CountsTicksOnlyWhileTheClockRuns) {
    GameWorld w;
    w.setUpPlayfield();
    // A hundredth past the second, so the 60th tick has surely been counted.
    w.pollUntil(1.01);
    EXPECT_EQ(w.game.gClock, 60);
    w.game.gClockRunning = 0;
    w.pollUntil(2.01);
    EXPECT_EQ(w.game.gClock, 60);
    w.game.gClockRunning = 1;
    w.pollUntil(3.01);
    // The clock goes on from 60; the second it stood still is not made up, or this would be 180.
    EXPECT_EQ(w.game.gClock, 120);
}

TEST(Pause, FreezesTheGameClockAndLosesClicks) {
    GameWorld w;
    w.setUpPlayfield();
    Game& g = w.game;
    // Space starts the pause at 1.0 and the "x" at 3.0 ends it, so the click at 2.0 and the look
    // at 2.5 both fall inside.
    w.host->at(1.0, ScriptHost::key(" "));
    w.host->at(2.0, ScriptHost::click(w.centreOf(*g.gResetButton)));
    w.host->at(3.0, ScriptHost::key("x"));
    int64_t clockInPause = -1;
    w.host->at(2.5, ScriptHost::call([&](ScriptHost&) { clockInPause = g.gClock; }));
    w.pollUntil(4.0);
    EXPECT_NEAR(clockInPause, 60, 1);
    EXPECT_NEAR(g.gClock, 120, 2); // two seconds of the four were paused
    EXPECT_EQ(g.gAbort, 0);        // the click on "Reset" was lost
    EXPECT_EQ(g.gClockRunning, 1);
}

TEST(WaitClock, StretchesByAPause) {
    GameWorld w;
    w.setUpPlayfield();
    w.host->at(0.5, ScriptHost::key(" "));
    w.host->at(3.5, ScriptHost::key(" "));
    w.game.WaitClock(120);
    // 120 ticks are 2 seconds, and the pause from 0.5 to 3.5 adds 3.
    EXPECT_NEAR(w.host->time(), 5.0, 0.05);
}

TEST(WaitClock, EndsAtAStartRequest) {
    GameWorld w;
    w.setUpPlayfield();
    w.host->at(0.5, ScriptHost::key("r"));
    w.game.WaitClock(600);
    // The full wait would have been 600 ticks, 10 seconds.
    EXPECT_NEAR(w.host->time(), 0.5, 0.05);
    EXPECT_EQ(w.game.gAbort, 1);
}

TEST(KivTesmarok, QuitsFromTheAttractScreens) {
    GameWorld w;
    w.host->at(0.5, ScriptHost::click(Point(256, 150))); // past the notice
    w.host->at(2.0, ScriptHost::key("q"));
    EXPECT_EQ(w.runMain(30.0), "quit");
    EXPECT_EQ(w.game.gInGame, 0);
    EXPECT_TRUE(w.tb.vblQueue().empty()); // every game task removed
    EXPECT_EQ(w.game.gTitle, "");         // KivTesmarok alone does not name the game
}

} // namespace

namespace {

struct PlayGameTest : ::testing::Test {
    GameWorld w;
    Game& g = w.game;
    void SetUp() override {
        w.setUpPlayfield();
        g.NewGame();
    }
};

TEST_F(PlayGameTest, TheFirstWaveIsDrawnTwiceAndTheSecondDrawCounts) {
    g.gStartLevel1 = 2; // wave 3: 10 + b + 2 (a + 1) ICBMs, so both draws show
    for (int32_t seed : {1, 4242, 987654}) {
        SCOPED_TRACE(seed);
        // SetUp's NewGame ran before the level was changed; this one turns level 2 into wave 3.
        g.NewGame();
        Toolbox replay(w.host, w.screen);
        replay.randSeed = seed;
        int64_t draws[4];
        for (int64_t i = 0; i < 4; ++i) {
            const int16_t r = replay.random();
            // Even draws are NewWave's Rand(2), odd ones its Rand(4); two waves' worth makes four.
            draws[i] = (r < 0 ? -r : r) % (i % 2 == 0 ? 2 : 4);
        }
        w.tb.randSeed = seed;
        int64_t announced = -1;
        // Relative to the present time, because the same host's clock runs on from one seed to the
        // next.
        w.host->at(w.host->time() + 1.0, ScriptHost::call([&](ScriptHost&) {
                       announced = g.gICBMsLeft;
                       EXPECT_EQ(w.tb.randSeed, replay.randSeed); // nothing else drawn yet
                       throw GameStop{"announced"};
                   }));
        EXPECT_THROW(g.PlayGame(), GameStop);
        // The second pair decides: draws[2] = 1 and draws[3] = 2 give 10 + 2 + 2 * 2 = 16.
        EXPECT_EQ(announced, 10 + draws[3] + 2 * (draws[2] + 1));
    }
}

TEST_F(PlayGameTest, EndGameGoesOnToTheHighScores) {
    w.host->at(1.0, ScriptHost::key("e"));
    g.PlayGame();
    EXPECT_NEAR(w.host->time(), 1.0, 0.05); // broken off during the announcement
    // This flag and gAbort tell the two ways out apart: "e" sets gEndGame alone, "r" in the next
    // test gAbort alone.
    EXPECT_EQ(g.gEndGame, 1);
    EXPECT_EQ(g.gAbort, 0); // no new game
    EXPECT_EQ(g.gInGame, 0);
}

TEST_F(PlayGameTest, ResetBreaksOffTheGameForANewOne) {
    g.gTwoPlayers = 1;
    w.host->at(1.0, ScriptHost::key("r"));
    g.PlayGame();
    EXPECT_NEAR(w.host->time(), 1.0, 0.05);
    EXPECT_EQ(g.gEndGame, 0);
    EXPECT_EQ(g.gAbort, 1);
    EXPECT_EQ(g.gInGame, 0);
    EXPECT_EQ(g.gTwoPlayers, 1);
}

TEST_F(PlayGameTest, AnnouncesThePlayerAndTheMultiplier) {
    g.gStartLevel1 = 3;
    g.NewGame();
    // One second is halfway through the 120-tick announcement. Throwing here leaves its text on
    // the screen for the pixel counts below.
    w.host->at(1.0, ScriptHost::call([&](ScriptHost&) {
                   EXPECT_EQ(g.gInGame, 1);
                   EXPECT_EQ(g.gWaveOn, 0);
                   EXPECT_EQ(g.gMultiplier, 3);
                   w.writePicture("announcement");
                   throw GameStop{"seen"};
               }));
    EXPECT_THROW(g.PlayGame(), GameStop);
    // Both lines are drawn, centred, in the sky.
    auto whiteIn = [&](const Rect& r) {
        int64_t n = 0;
        for (int64_t v = r.top; v < r.bottom; ++v)
            for (int64_t h = r.left; h < r.right; ++h) n += w.screen.pixel(h, v) ? 0 : 1;
        return n;
    };
    // Both boxes are symmetrical about column 256, the middle of the screen, and the margins
    // checked after them must stay black.
    EXPECT_GT(whiteIn(Rect(150, 115, 362, 140)), 50);
    EXPECT_GT(whiteIn(Rect(60, 143, 452, 168)), 50);
    EXPECT_EQ(whiteIn(Rect(0, 115, 60, 168)), 0);
    EXPECT_EQ(whiteIn(Rect(452, 115, 512, 168)), 0);
}

TEST(KivTesmarokGames, ResetDuringAWaveStartsANewGameAtOnce) {
    GameWorld w;
    Game& g = w.game;
    w.host->at(0.5, ScriptHost::click(Point(256, 150)));
    w.host->at(2.0, ScriptHost::key("r")); // from the title: a game
    w.host->at(6.0, ScriptHost::key("r")); // during its first wave: another
    double waveAgain = -1;
    w.host->at(6.2, ScriptHost::call([&](ScriptHost&) {
                   EXPECT_EQ(g.gInGame, 1); // already the new game, announcing
                   EXPECT_EQ(g.gWaveOn, 0);
               }));
    bool brokenOff = false;
    // Looks once a tick by scheduling itself again. brokenOff remembers that the wave has been
    // seen off, so the first game's wave cannot be taken for the second's.
    std::function<void(ScriptHost&)> watch = [&](ScriptHost& host) {
        if (g.gWaveOn == 0) brokenOff = true;
        if (g.gWaveOn != 0 && brokenOff) {
            waveAgain = host.time();
            throw GameStop{"second game playing"};
        }
        host.at(host.time() + 1.0 / 60.0, ScriptHost::call(watch));
    };
    // Watching must not begin earlier: before the first wave gWaveOn is 0 too, which would set
    // brokenOff too soon and stop the run at the first game's wave.
    w.host->at(5.0, ScriptHost::call([&](ScriptHost& host) {
                   EXPECT_EQ(g.gWaveOn, 1); // the first game's wave is on
                   host.at(host.time(), ScriptHost::call(watch));
               }));
    EXPECT_EQ(w.runMain(60.0), "second game playing");
    // The reset at 6.0 plus 2 seconds of announcement; a title screen in between would make it
    // later.
    EXPECT_NEAR(waveAgain, 8.0, 0.1); // the 120-tick announcement and no title before it
}

} // namespace
