// EndWaveTest.cpp — the bonus count at the end of a wave (the interceptors' flight into
// the row, the cities moved into the second row, the points and the closing waits,
// "Bonus City") and EndWave's settling of bonus cities, the reserve, "GAME OVER", the
// wave number and the turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "support/GameWorld.h"

namespace {

// A game between two waves, with its sound tasks running so that tunes end.
struct BetweenWaves : ::testing::Test {
    GameWorld w;
    Game& g = w.game;

    void SetUp() override {
        w.setUpPlayfield();
        g.InitSound();
        g.NewGame();
        g.gInGame = 1;
        g.NewWave();
        g.DrawScreen();
        g.DrawScores();
        g.DrawAllAmmo();
    }

    void setShown(int64_t left, int64_t centre, int64_t right) {
        g.gLeftShown = g.gLeftAmmo = left;
        g.gCenterShown = g.gCenterAmmo = centre;
        g.gRightShown = g.gRightAmmo = right;
        g.DrawAllAmmo();
    }

    void keepCities(int64_t standing) {
        for (int64_t k = 0; k < 6; ++k) g.gCities()[k].alive = k < standing ? 1 : 0;
        g.DrawScreen();
        g.DrawAllAmmo();
    }

    int64_t standing() {
        return std::ranges::count_if(g.gCities(), [](const City& c) { return c.alive == 1; });
    }

    // Runs the step, failing instead of hanging if it is still busy `seconds` from now;
    // returns the game-clock ticks it took.
    int64_t timed(const std::function<void()>& step, double seconds = 60.0) {
        w.host->at(w.host->time() + seconds,
                   ScriptHost::call([](ScriptHost&) { throw GameStop{"time limit"}; }));
        const int64_t start = g.gClock;
        try {
            step();
        } catch (const GameStop& stop) {
            ADD_FAILURE() << stop.why;
        }
        return g.gClock - start;
    }

    // The interceptor picture with its top-left at (x, y), white on black: its tip, its
    // widest row and its two feet, and black beside them.
    bool interceptorAt(int64_t x, int64_t y) {
        const auto white = [this](int64_t h, int64_t v) { return !w.screen.pixel(h, v); };
        return white(x + 3, y) && white(x, y + 4) && white(x + 6, y + 4) && white(x, y + 7) &&
               white(x + 6, y + 7) && !white(x + 2, y) && !white(x + 1, y + 7);
    }
};

} // namespace

TEST(CountFlightPoint, FliesEachInterceptorIntoItsPlaceInThirtyTicks) {
    struct Case {
        int64_t m, tau, x, y;
    };
    const Case cases[] = {
        {0, 0, 250, 234},    {0, 15, 253, 186},   {0, 30, 256, 138},   {0, 500, 256, 138},
        {1, 4, 250, 234},    {1, 5, 250, 234},    {1, 20, 257, 186},   {1, 35, 264, 138},
        {29, 144, 250, 234}, {29, 145, 250, 234}, {29, 160, 369, 186}, {29, 174, 480, 142},
        {29, 175, 488, 138}, {29, -40, 250, 234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "m=" << c.m << " tau=" << c.tau);
        EXPECT_EQ(Game::CountFlightPoint(c.m, c.tau), Point(c.x, c.y));
    }
}

TEST_F(BetweenWaves, ThirtyInterceptorsAndSixCitiesAreCountedIntoTheirRows) {
    g.gMultiplier = 2;
    g.gScore1 = 1000;
    w.host->at(w.host->time() + 7.4,
               ScriptHost::call([this](ScriptHost&) { w.writePicture("bonus-count"); }));
    const int64_t ticks = timed([this] { g.CountBonus(); });
    // 30 interceptors, then 6 cities, each times the multiplier.
    EXPECT_EQ(g.gScore1, 1000 + 30 * 5 * 2 + 6 * 100 * 2);
    EXPECT_EQ(g.gLeftShown + g.gCenterShown + g.gRightShown, 0);
    // The last interceptor arrives at 175, then 120 to look, six cities of 3 + 20 at
    // least, and the closing 300.
    EXPECT_GE(ticks, 175 + 120 + 6 * 23 + 300);
    EXPECT_LE(ticks, 175 + 120 + 6 * 30 + 300 + 10);
    for (int64_t m = 0; m < 30; ++m) {
        SCOPED_TRACE(m);
        EXPECT_TRUE(interceptorAt(256 + 8 * m, 138));
    }
    EXPECT_FALSE(interceptorAt(250, 234)); // none left on the way
    EXPECT_EQ(standing(), 6);              // counted cities stand; only their pictures moved
    for (int64_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(w.screen.pixel(256 + 32 * k + 4, 164 + 26)) << "city in the row";
        EXPECT_TRUE(w.screen.pixel(g.gCities()[k].left + 4, 250 + 26)) << "gone from the ground";
    }
}

TEST_F(BetweenWaves, ClosingWaitsFollowWhatWasCounted) {
    struct Case {
        std::string label;
        int64_t interceptors, cities, scoreBefore, scoreAfter, least, most;
    };
    const Case cases[] = {
        {"no interceptors: cities at once", 0, 3, 0, 300, 3 * 23 + 300, 3 * 30 + 310},
        {"nothing at all: one second", 0, 0, 500, 500, 60, 62},
        {"interceptors only", 5, 0, 0, 25, 50 + 120 + 60, 50 + 120 + 70},
        {"the mark reached: Bonus City", 0, 1, 9995, 10095, 23 + 30 + 3 * 48 + 96 + 230,
         30 + 30 + 3 * 48 + 96 + 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        g.gMultiplier = 1;
        g.gScore1 = c.scoreBefore;
        g.gBonusAt1 = 0;
        keepCities(c.cities);
        setShown(c.interceptors, 0, 0);
        const int64_t ticks = timed([this] { g.CountBonus(); });
        EXPECT_EQ(g.gScore1, c.scoreAfter);
        EXPECT_GE(ticks, c.least);
        EXPECT_LE(ticks, c.most);
    }
}

TEST_F(BetweenWaves, AStartRequestEndsTheCountAtItsNextCheck) {
    g.gScore1 = 0;
    w.host->at(w.host->time() + 1.0, ScriptHost::key("r"));
    const int64_t ticks = timed([this] { g.CountBonus(); });
    EXPECT_NE(g.gAbort, 0);
    EXPECT_LE(ticks, 62);
    EXPECT_EQ(g.gScore1, 0); // the interceptors' points come only after their count
}

// The program stopped for minutes during the count, then continued: the game clock has
// jumped, and the count finishes with every interceptor in the row and counted once.
TEST_F(BetweenWaves, AStallDuringTheCountFinishesIt) {
    for (const int64_t stall : {int64_t{40000}, int64_t{65636}, int64_t{1} << 31}) {
        SCOPED_TRACE(stall);
        g.gMultiplier = 1;
        g.gScore1 = 0;
        keepCities(0);
        setShown(4, 4, 4);
        w.host->at(w.host->time() + 0.5, ScriptHost::call([this, stall](ScriptHost&) {
                       g.gClock += stall; // what the clock task did during the stall
                   }));
        timed([this] { g.CountBonus(); });
        EXPECT_EQ(g.gScore1, 12 * 5);
        EXPECT_EQ(g.gLeftShown, 0);
        EXPECT_EQ(g.gCenterShown, 0);
        EXPECT_EQ(g.gRightShown, 0);
        for (int64_t m = 0; m < 12; ++m) EXPECT_TRUE(interceptorAt(256 + 8 * m, 138)) << m;
        EXPECT_FALSE(interceptorAt(250, 234)); // none left on the way
    }
}

TEST_F(BetweenWaves, EndWaveEarnsBonusCitiesAndRebuildsFromTheReserve) {
    struct Case {
        std::string label;
        int64_t score, bonusAt, citiesLeft, standingBefore;
        int64_t citiesLeftAfter, bonusAtAfter, standingAfter;
    };
    const Case cases[] = {
        {"just short of the mark", 9999, 0, 6, 6, 6, 0, 6},
        {"the mark: one in reserve", 10000, 0, 6, 6, 7, 10000, 6},
        {"over three marks at once", 35000, 0, 6, 6, 9, 30000, 6},
        {"a bonus city rebuilds one", 10095, 0, 3, 3, 4, 10000, 4},
        {"the next mark is from the base", 19999, 10000, 5, 5, 5, 10000, 5},
        {"the reserve fills the gaps", 0, 0, 8, 4, 8, 0, 6},
        {"reserve only, none standing", 0, 0, 2, 0, 2, 0, 2},
        {"the last city lost, a bonus earned", 10000, 0, 0, 0, 1, 10000, 1},
        {"the last city lost", 500, 0, 0, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        g.gScore1 = c.score;
        g.gBonusAt1 = c.bonusAt;
        g.gCitiesLeft1 = c.citiesLeft;
        keepCities(c.standingBefore);
        timed([this] { g.EndWave(); });
        EXPECT_EQ(g.gCitiesLeft1, c.citiesLeftAfter);
        EXPECT_EQ(g.gBonusAt1, c.bonusAtAfter);
        EXPECT_EQ(standing(), c.standingAfter);
    }
}

TEST_F(BetweenWaves, GameOverIsShownOnceForThePlayer) {
    g.gPlayer = 1;
    g.gCitiesLeft1 = 0;
    keepCities(0);
    const int64_t ticks = timed([this] { g.EndWave(); });
    w.writePicture("game-over");
    EXPECT_EQ(g.gCitiesLeft1, -1);
    EXPECT_GE(ticks, 60);
    EXPECT_LE(ticks, 62);
    // White text in the lines of "Player 1" (baseline 142) and "GAME OVER" (164), on a
    // sky cleared to black.
    const auto whiteIn = [this](int64_t top, int64_t bottom) {
        int64_t white = 0;
        for (int64_t v = top; v < bottom; ++v)
            for (int64_t h = 0; h < 512; ++h) white += w.screen.pixel(h, v) ? 0 : 1;
        return white;
    };
    EXPECT_GT(whiteIn(128, 143), 50);
    EXPECT_GT(whiteIn(150, 165), 50);
    EXPECT_EQ(whiteIn(75, 125), 0);
    EXPECT_EQ(whiteIn(170, 250), 0);
    // A later turn of the same player shows nothing and takes no time.
    w.screen.draw([](Screen::Bits& b) { b.fill(0xFF); });
    EXPECT_EQ(timed([this] { g.EndWave(); }), 0);
    EXPECT_EQ(g.gCitiesLeft1, -1);
    EXPECT_EQ(whiteIn(0, 317), 0);
}

TEST_F(BetweenWaves, TheWaveGoesUpToFourteenAndTheTurnPasses) {
    struct Case {
        int64_t twoPlayers, player, wave;
        int64_t nextPlayer, selector, waveAfter;
    };
    const Case cases[] = {
        {0, 1, 1, 1, 0, 2}, {0, 1, 13, 1, 0, 14}, {0, 1, 14, 1, 0, 14},
        {1, 1, 3, 2, 1, 4}, {1, 2, 14, 1, 0, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "players=" << c.twoPlayers + 1 << " player=" << c.player
                                        << " wave=" << c.wave);
        g.gTwoPlayers = c.twoPlayers;
        g.gPlayer = c.player;
        const int64_t p = c.player - 1;
        g.pScore = g.pBonusAt = g.pCitiesLeft = g.pWave = g.pCities = p;
        g.gCitiesLeft() = 6;
        keepCities(6);
        g.gWave() = c.wave;
        g.gScore() = 0;
        g.gBonusAt() = 0;
        g.EndWave();
        EXPECT_EQ(c.player == 1 ? g.gWave1 : g.gWave2, c.waveAfter);
        EXPECT_EQ(g.gPlayer, c.nextPlayer);
        for (const int64_t selector : {g.pScore, g.pBonusAt, g.pCitiesLeft, g.pWave, g.pCities})
            EXPECT_EQ(selector, c.selector);
    }
}
