// MissilesTest.cpp — ICBMs and interceptors: the 16-bit fixed-point arithmetic, launch
// geometry and speed, the trails and the target mark, splitting, landing on cities and
// bases, and the reuse of pool records.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

#include "game/MoversFixture.h"

namespace {

// Operands count as signed 16-bit words, the product is kept in 32 bits and the quotient is cut
// back to 16. For example, 300 * 300 is 90000, and 90000 - 65536 leaves 24464.
TEST(MulDiv, MultipliesAndDividesSixteenBitWords) {
    struct Case {
        int64_t a, b, c, result;
        const char* why;
    };
    // The divisor is cut to its low word before the test for zero, so 65536 behaves like 0.
    // Likewise 65539 counts as 3, which gives 3 * 2 = 6.
    const Case cases[] = {
        {100, 40, 176, 22, "truncated"},
        {-100, 40, 176, -22, "truncated toward zero"},
        {100, -40, -176, 22, "signs cancel"},
        {300, 300, 1, 24464, "overflowing quotient leaves the low word of 90000"},
        {-300, 300, 1, -24464, "and of -90000"},
        {30000, 2, 2, 30000, "the 32-bit product is exact"},
        {5, 7, 0, 0, "a zero divisor gives 0"},
        {10, 10, 65536, 0, "a divisor whose low word is 0 gives 0"},
        {65539, 2, 1, 6, "only the low word of a counts"},
        {0xFFFF, 3, 1, -3, "0xFFFF is -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Game::MulDiv(c.a, c.b, c.c), c.result);
    }
}

TEST(Ldiv, DividesThirtyTwoBitValues) {
    struct Case {
        int64_t a, b, result;
        const char* why;
    };
    // The two corrected rows sit just under a whole quotient: 16 * 42607423 is 681718768, which is
    // 6829 more than the dividend, so the answer is 15 and not 16. The row with 2^32 + 7 is
    // divided as 7 / 2.
    const Case cases[] = {
        {-7, 2, -3, "truncated toward zero"},
        {7, -2, -3, "negative divisor"},
        {-7, -2, 3, "both negative"},
        {7, 0, 0, "a zero divisor gives 0"},
        {100000, 3, 33333, "a quotient wider than a word"},
        {1000000, 70000, 14, "a shifted divisor"},
        {681711939, 42607423, 15, "the shifted quotient is one too many and corrected"},
        {-1557137115, 7864393, -197, "corrected, with a sign"},
        {(int64_t{1} << 32) + 7, 2, 3, "only the low 32 bits of a count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Game::ldiv(c.a, c.b), c.result);
    }
}

// The shifted divide and its correction give the truncated quotient everywhere.
TEST(Ldiv, AgreesWithTruncatedDivisionOverThirtyTwoBits) {
    std::mt19937 random(20457);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 200000; ++i) {
        const int64_t a = any(random);
        // Shifting by 0 to 30 bits spreads the divisors over all magnitudes. Without it nearly all
        // would be wider than 16 bits and small divisors would hardly be tried. A shift can leave
        // 0, which is replaced because a / b below would be undefined.
        int64_t b = any(random) >> (random() % 31);
        if (b == 0) b = 1;
        // Both operands are 64 bits wide here, so the reference division cannot overflow, even for
        // INT32_MIN / -1.
        ASSERT_EQ(Game::ldiv(a, b), a / b) << a << " / " << b;
    }
    // INT32_MIN has no positive counterpart in 32 bits, so taking its magnitude is a case of its
    // own, both as dividend and as divisor.
    EXPECT_EQ(Game::ldiv(INT32_MIN, 65536), -32768);
    EXPECT_EQ(Game::ldiv(INT32_MIN, INT32_MIN), 1);
}

TEST(ISqrt, StopsOneNewtonStepEarly) {
    struct Case {
        int64_t n, root;
    };
    // Stopping early can leave the result one too high: 3 gives 2, 8 gives 3 and 48 gives 7. 30980
    // and 243497 are 2² + 176² and 461² + 176², the squared distances of two launches tested
    // below.
    const Case cases[] = {{2, 1},       {3, 2},        {4, 2},
                          {8, 3},       {48, 7},       {30976, 176},
                          {30980, 176}, {243497, 493}, {0x7FFFFFFF, 46340}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(Game::ISqrt(c.n), c.root);
    }
}

TEST(ISqrt, IsTheRootOrOneMore) {
    // The range covers the squared lengths of flights across the sky: 511² + 176² is 292097.
    // Callers must accept a root that is one too large, but never one too small.
    for (int64_t n = 2; n < 300000; ++n) {
        const auto root = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
        const int64_t got = Game::ISqrt(n);
        ASSERT_TRUE(got == root || got == root + 1) << n << " gave " << got;
    }
}

class MissilesTest : public MoversFixture {};

TEST_F(MissilesTest, LaunchICBMAimsAtATargetAndFallsAtTheWavesSpeed) {
    struct Case {
        int64_t x, y, k, wave;
        int64_t dx, dy, dist, tailx, taily, speed, steep;
        int64_t xAfter100, yAfter100;
    };
    // The tail is the 40-pixel trail split along the flight: for the third row 40 * 461 / 493
    // gives 37 and 40 * 176 / 493 gives 14. The fall is speed * ticks / dist: in the last row 59 *
    // 100 / 125 is 47, so y is 187, and x moves by 59 * 47 / 111, cut to 24, to 76.
    const Case cases[] = {
        // from the top of the sky, nearly straight down on the centre base
        {249, 75, 4, 1, 2, 176, 176, 0, 40, 30, 1, 249, 92},
        {249, 75, 4, 14, 2, 176, 176, 0, 40, 238, 1, 250, 210},
        // from the left corner to the right base: a shallow line stepped along x
        {0, 75, 8, 1, 461, 176, 493, 37, 14, 30, 0, 15, 81},
        // a split child or a plane's drop, from the middle of the sky
        {100, 140, 0, 5, -59, 111, 125, -18, 35, 59, 1, 76, 187},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.x << "," << c.y << " wave " << c.wave);
        game.gICBMs = 0;
        game.gICBMsLeft = 1;
        game.gWave1 = c.wave;
        // The launch draws its target as one of nine, so the draw has to be rigged before
        // LaunchICBM is called.
        nextRandGives(9, c.k);
        game.LaunchICBM(c.x, c.y);
        ASSERT_EQ(game.gICBMs, 1);
        const Missile& m = game.gICBM[0];
        EXPECT_EQ(m.tx, Game::gTargetX[c.k]);
        EXPECT_EQ(m.ty, 250);
        EXPECT_EQ(m.dx, c.dx);
        // dy is one more than the difference of the heights: from 75 to 250 it is 176, not 175.
        EXPECT_EQ(m.dy, c.dy);
        EXPECT_EQ(m.dist, c.dist);
        EXPECT_EQ(m.tailx, c.tailx);
        EXPECT_EQ(m.taily, c.taily);
        EXPECT_EQ(m.speed, c.speed);
        EXPECT_EQ(m.steep, c.steep);
        game.MoveMissiles(100);
        EXPECT_EQ(m.x, c.xAfter100);
        EXPECT_EQ(m.y, c.yAfter100);
    }
}

TEST_F(MissilesTest, ASixteenthICBMIsNotLaunchedButItsTargetIsDrawn) {
    for (int i = 0; i < 15; ++i) game.LaunchICBM(100, 75);
    ASSERT_EQ(game.gICBMs, 15);
    // The expected seed must be worked out before the refused launch, which itself moves randSeed
    // on by one draw. Skipping that draw would change every random choice that follows.
    const int32_t afterOneDraw = seedAfter(1);
    const Missile last = game.gICBM[14];
    game.LaunchICBM(200, 75);
    EXPECT_EQ(game.gICBMs, 15);
    EXPECT_EQ(w.tb.randSeed, afterOneDraw);
    // The last record must keep its launch point, which shows that the refused missile was not
    // written over it.
    EXPECT_EQ(game.gICBM[14].x0, last.x0);
}

TEST_F(MissilesTest, InitTrailStepsTheMajorCoordinate) {
    struct Case {
        int64_t dx, dy, ydir;
        int64_t steep, xstep, ystep, inc1, inc2, err;
    };
    // These are the terms of Bresenham's line algorithm. With the longer side M and the shorter
    // side m, inc1 is 2m, inc2 is 2(m - M) and err starts at 2m - M. For 461 by 176 that gives
    // 352, -570 and -109. dy is passed as a positive length, and ydir carries the direction.
    const Case cases[] = {
        {2, 176, 1, 1, 1, 1, 4, -348, -172},     // falling, steep: y is major
        {461, 176, 1, 0, 1, 1, 352, -570, -109}, // falling, shallow: x is major
        {-59, 111, 1, 1, 1, -1, 118, -104, 7},   // falling to the left
        {0, 176, -1, 1, -1, -1, 0, -352, -176},  // climbing straight up: x never moves
        {-234, 17, -1, 0, -1, -1, 34, -434, -200},
        {5, 5, 1, 0, 1, 1, 10, 0, 5}, // a diagonal steps along x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " ydir " << c.ydir);
        Missile m;
        m.dx = c.dx;
        m.dy = c.dy;
        game.InitTrail(m, c.ydir);
        EXPECT_EQ(m.steep, c.steep);
        EXPECT_EQ(m.xstep, c.xstep);
        EXPECT_EQ(m.ystep, c.ystep);
        EXPECT_EQ(m.inc1, c.inc1);
        EXPECT_EQ(m.inc2, c.inc2);
        EXPECT_EQ(m.err, c.err);
    }
}

TEST_F(MissilesTest, TheTrailIsTheFortyPointsBehindTheHead) {
    nextRandGives(9, 4);
    game.LaunchICBM(251, 75); // straight down on the centre base: dx 0, 30/176 px a tick
    game.gICBMsLeft = 1;
    const Missile& m = game.gICBM[0];
    struct Step {
        int64_t elapsed, head, tail;
    };
    // Each elapsed value gives a whole number of pixels at 30/176 a tick: 176 ticks are 30 pixels
    // and 528 are 90. Elapsed time adds up, so the heads are 30, 60 and 150 below row 75.
    const Step steps[] = {
        {176, 105, 75}, // 30 pixels down: the trail reaches back to the launch point
        {176, 135, 95}, // 60 down: only the last 40
        {528, 225, 185},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.head);
        game.MoveMissiles(s.elapsed);
        ASSERT_EQ(m.y, s.head);
        EXPECT_EQ(m.ly, s.tail);
        for (int64_t v = 70; v < 252; ++v)
            EXPECT_EQ(isWhite(251, v), v >= s.tail && v < s.head) << "row " << v;
        // The whole playfield is counted as well, so a point left behind in another column would
        // be noticed. The head's own row is not drawn, which makes the length head minus tail.
        EXPECT_EQ(whiteCount(), s.head - s.tail);
    }
    // Erasing must cover exactly the points from tail to head that are still drawn; one step too
    // many or too few would leave a white pixel.
    game.EraseTrail(game.gICBM[0]);
    EXPECT_EQ(whiteCount(), 0);
}

TEST_F(MissilesTest, AShallowTrailHasOnePointInEachColumn) {
    nextRandGives(9, 8);
    game.LaunchICBM(0, 75); // to the right base: stepped along x
    game.gICBMsLeft = 1;
    const Missile& m = game.gICBM[0];
    game.MoveMissiles(900);
    // A trail of reasonable length is required first. With a very short one the column and line
    // checks below would pass without testing much.
    ASSERT_GT(m.x - m.lx, 30);
    // Stepping along x draws one point for each column, even where the row stays the same. The
    // columns run from the tail up to, but not including, the head.
    for (int64_t h = 0; h < 512; ++h) {
        const int64_t column = whiteCount(Rect(h, 0, h + 1, 317));
        EXPECT_EQ(column, h >= m.lx && h < m.x ? 1 : 0) << "column " << h;
    }
    // The points lie on the line from the launch point towards the target.
    for (int64_t v = 75; v < 250; ++v)
        for (int64_t h = m.lx; h < m.x; ++h)
            if (isWhite(h, v)) {
                // The line falls 176 rows over 461 columns from (0, 75). Points have whole
                // coordinates, so a difference of up to one row from the exact line is allowed.
                EXPECT_NEAR(75 + h * 176.0 / 461.0, v, 1.0);
            }
}

TEST_F(MissilesTest, FireMissileOnlyIntoTheAimingBandAndWhileThePoolHasRoom) {
    struct Case {
        int64_t tx, ty, inFlight, launched;
    };
    // Rows 75 and 234 are the outermost that accept a shot. With nine in flight the tenth is still
    // launched; with ten the shot is refused.
    const Case cases[] = {
        {250, 74, 0, 0},  {250, 75, 0, 1},  {250, 234, 0, 1},
        {250, 235, 0, 0}, {100, 150, 9, 1}, {100, 150, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tx << "," << c.ty << " with " << c.inFlight);
        game.gABMs = c.inFlight;
        // The flag is cleared for each case because a launch sets it to 1, and a refused shot must
        // leave it at 0.
        game.gAmmoChanged = 0;
        EXPECT_EQ(game.FireMissile(250, c.tx, c.ty, 20), c.launched);
        EXPECT_EQ(game.gABMs, c.inFlight + c.launched);
        EXPECT_EQ(game.gAmmoChanged, c.launched);
    }
}

TEST_F(MissilesTest, AnInterceptorClimbsAtFivePixelsATickAndExplodesAtItsTarget) {
    // Speed 880 over a distance of 176 makes 5 pixels a tick, the same speed-over-distance rule as
    // for ICBMs. The climb is upward, so the tail offset is negative.
    ASSERT_EQ(game.FireMissile(250, 250, 75, 20), 1); // straight up, the longest flight
    const Missile& m = game.gABM[0];
    EXPECT_EQ(m.dy, 176);
    EXPECT_EQ(m.dist, 176);
    EXPECT_EQ(m.speed, 880);
    EXPECT_EQ(m.taily, -40);
    // After 35 ticks the head is at 250 - 175 = 75, exactly the target height, and the interceptor
    // still flies. Reaching the target is not enough; it has to pass it.
    for (int64_t t = 1; t <= 35; ++t) {
        game.MoveMissiles(1);
        ASSERT_EQ(game.gABMs, 1);
        EXPECT_EQ(m.x, 250);
        EXPECT_EQ(m.y, 250 - 5 * t);
    }
    EXPECT_EQ(game.gBursts, 0);
    game.MoveMissiles(1); // now past the target height
    EXPECT_EQ(game.gABMs, 0);
    // The explosion is placed at the target's height of 75, not at the 70 the head would have
    // reached on this tick.
    ASSERT_EQ(game.gBursts, 1);
    EXPECT_EQ(game.gBurst[0].x, 250);
    EXPECT_EQ(game.gBurst[0].y, 75);
    EXPECT_EQ(game.gBurst[0].lethal, 1);
}

TEST_F(MissilesTest, TheTargetMarkShowsFromTheFirstMoveUntilTheExplosion) {
    const Rect mark(296, 146, 305, 155);
    game.FireMissile(250, 300, 150, 20);
    EXPECT_EQ(whiteCount(mark), 0); // not at the click
    // One tick lifts the interceptor five pixels from the ground, far from the mark, so no trail
    // points are mixed into the count below.
    game.MoveMissiles(1);
    for (int64_t d = -4; d <= 4; ++d) {
        EXPECT_TRUE(isWhite(300 + d, 150 + d)) << d;
        EXPECT_TRUE(isWhite(300 + d, 150 - d)) << d;
    }
    // The mark is two crossing diagonals of nine points each that share their centre: 9 + 9 - 1 =
    // 17.
    EXPECT_EQ(whiteCount(mark), 17);
    while (game.gABMs > 0) game.MoveMissiles(1);
    EXPECT_EQ(whiteCount(), 0); // mark and trail gone; the explosion is not drawn yet
}

TEST_F(MissilesTest, MoveMissilesDoesNothingWithoutElapsedTicks) {
    game.FireMissile(250, 300, 150, 20);
    placeICBM(100, 75, 1);
    const int64_t changes = w.screen.changeCount();
    game.MoveMissiles(0);
    EXPECT_EQ(game.gABM[0].t, 0);
    EXPECT_EQ(game.gICBM[0].t, 0);
    // The change counter also catches drawing that would be undone at once, which a comparison of
    // the pixels would miss.
    EXPECT_EQ(w.screen.changeCount(), changes);
}

TEST_F(MissilesTest, ICBMsSplitOnlyInTheBandWhenFewFlyAndEnoughAreToCome) {
    struct Case {
        int64_t ny, inFlight, toCome;
        bool seedHits, splits;
        const char* why;
    };
    const Case cases[] = {
        {116, 1, 3, true, true, "top of the band"},
        {161, 7, 3, true, true, "bottom of the band, seven flying"},
        {115, 1, 3, true, false, "above the band"},
        {162, 1, 3, true, false, "below the band"},
        {140, 8, 3, true, false, "more than seven flying"},
        {140, 1, 2, true, false, "fewer than three to come"},
        {140, 1, 3, false, false, "fastSeed not a multiple of 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        game.gICBMs = 0;
        // With speed 0 these stay at row 75, above the band, so they count as flying but cannot
        // split themselves.
        for (int64_t i = 1; i < c.inFlight; ++i) placeICBM(20 * i, 75, 0); // hanging at the top
        // Placed one row above the height under test and falling one row a tick, this missile
        // reaches ny in the single pass. It is placed last, so its index is inFlight - 1.
        placeICBM(300, c.ny - 1, 1);
        // gICBMsLeft includes the missiles already flying, so those still to come are gICBMsLeft -
        // gICBMs. Seven flying and three to come make 10.
        game.gICBMsLeft = c.inFlight + c.toCome;
        rigFastSeed([&](uint16_t s) { return (s % 100 == 0) == c.seedHits; });
        const uint16_t seedBefore = game.fastSeed;
        nextRandGives(2, 1); // three children
        game.MoveMissiles(1);
        const bool stepped = game.fastSeed != seedBefore;
        // Height and number in flight decide whether fastSeed is stepped at all. The case with two
        // to come still steps it although no split follows.
        EXPECT_EQ(stepped, 116 <= c.ny && c.ny <= 161 && c.inFlight <= 7);
        if (!c.splits) {
            EXPECT_EQ(game.gICBMs, c.inFlight);
            EXPECT_EQ(game.gICBMsLeft, c.inFlight + c.toCome);
            EXPECT_EQ(game.gICBM[c.inFlight - 1].y, c.ny);
            continue;
        }
        // The parent makes way for its three children: with seven flying, 7 - 1 + 3 leaves nine.
        EXPECT_EQ(game.gICBMs, c.inFlight - 1 + 3);
        // A split takes one off gICBMsLeft, for the parent; the two extra missiles are not added
        // to it.
        EXPECT_EQ(game.gICBMsLeft, c.inFlight + c.toCome - 1);
        // The parent was the last active record, so the children occupy the places from inFlight -
        // 1 onward.
        for (int64_t i = c.inFlight - 1; i < game.gICBMs; ++i) {
            EXPECT_EQ(game.gICBM[i].x0, 300);
            EXPECT_EQ(game.gICBM[i].y0, c.ny);
            EXPECT_EQ(game.gICBM[i].t, 1); // the children moved in the same pass
        }
    }
}

TEST_F(MissilesTest, ALandingICBMDestroysTheCityOrTheBaseUnderIt) {
    enum Hit { none, leftBase, centreBase, rightBase };
    struct Case {
        int64_t x;
        int64_t player;
        int64_t city;         // index of the city hit, -1 none
        bool cityWasStanding; // before the landing
        Hit base;
        const char* why;
    };
    // Both edges count as a hit: 80 and 112 destroy city 1, while 120 falls in the gap and changes
    // nothing.
    const Case cases[] = {
        {80, 1, 0, true, none, "left edge of city 1"},
        {112, 1, 0, true, none, "right edge of city 1"},
        {120, 1, -1, true, none, "between cities 1 and 2"},
        {96, 1, 0, false, none, "a city already destroyed"},
        {300, 2, 3, true, none, "player 2's city 4"},
        {24, 1, -1, true, leftBase, "left base"},
        {266, 1, -1, true, centreBase, "centre base, refilled from the left"},
        {476, 1, -1, true, rightBase, "right base"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The four selectors must name the same player, since the code reaches cities, cities
        // left, score and wave through them. They count from 0, so player 2 is 1.
        game.pCities = game.pCitiesLeft = game.pScore = game.pWave = c.player - 1;
        game.gCities1 = Game::newCities();
        game.gCities2 = Game::newCities();
        game.gCitiesLeft1 = game.gCitiesLeft2 = 6;
        game.gLeftAmmo = game.gCenterAmmo = game.gRightAmmo = 7;
        game.gBursts = 0;
        game.gICBMs = 0;
        game.gAmmoChanged = 0;
        blackOut();
        // The cities have to be on the screen before the landing, or the check for a blackened
        // picture would pass without any erasing.
        game.DrawGround();
        if (!c.cityWasStanding) {
            // The count is lowered together with the flag to keep the two in step. The landing
            // must then neither lower it again to 4 nor start a second explosion.
            game.gCities()[c.city].alive = 0;
            game.gCitiesLeft() = 5;
        }
        placeICBM(c.x, 249, 1);
        game.gICBMsLeft = 4;
        // Two ticks at one row each lead from 249 to 251, and the missile lands on passing row
        // 250.
        game.MoveMissiles(2); // to 251: past the ground
        EXPECT_EQ(game.gICBMs, 0);
        EXPECT_EQ(game.gICBMsLeft, 3);
        const bool destroys = c.city >= 0 && c.cityWasStanding;
        // The count is 5 whether the city falls now or had fallen before; 6 remain when no city is
        // hit.
        EXPECT_EQ(game.gCitiesLeft(), destroys || !c.cityWasStanding ? 5 : 6);
        for (int64_t i = 0; i < 6; ++i)
            EXPECT_EQ(game.gCities()[i].alive, i == c.city ? 0 : 1) << "city " << i + 1;
        const Cities& other = c.player == 1 ? game.gCities2 : game.gCities1;
        for (const City& city : other) EXPECT_EQ(city.alive, 1);
        // This stops the test if the number is wrong, because gBurst[0] is read next and could
        // hold a burst from an earlier case.
        ASSERT_EQ(game.gBursts, destroys ? 1 : 0);
        if (destroys) {
            EXPECT_EQ(game.gBurst[0].x, c.x);
            EXPECT_EQ(game.gBurst[0].y, 251);
            EXPECT_EQ(game.gBurst[0].lethal, 0);
            const City& hit = game.gCities()[c.city];
            EXPECT_EQ(whiteCount(Rect(hit.left, 250, hit.left + 32, 282)), 0);
        }
        // A hit on the centre empties it and pulls the left base's 7 across at once. Thus the left
        // ends at 0 both when it is hit itself and when the centre is.
        EXPECT_EQ(game.gLeftAmmo, c.base == leftBase || c.base == centreBase ? 0 : 7);
        EXPECT_EQ(game.gCenterAmmo, 7); // when hit, refilled at once from the left
        EXPECT_EQ(game.gRightAmmo, c.base == rightBase ? 0 : 7);
        EXPECT_EQ(game.gAmmoChanged, c.base == none ? 0 : 1);
    }
}

// The removed record is not lost: those behind it move up one place, keeping their order, and it
// lands at index count - 1. Once the caller lowers the count, that record is the first free one.
// Entries at count and beyond do not move.
TEST_F(MissilesTest, RemoveObjectMovesTheEntryToTheEndOfTheActivePart) {
    struct Case {
        int64_t i, count;
        std::array<int64_t, 5> order;
    };
    const Case cases[] = {
        {1, 4, {0, 2, 3, 1, 4}},
        {0, 5, {1, 2, 3, 4, 0}},
        {3, 4, {0, 1, 2, 3, 4}},
        {0, 1, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "remove " << c.i << " of " << c.count);
        std::array<Missile, 5> missiles{};
        std::array<Burst, 5> bursts{};
        // x serves as a tag for the starting position. The same orders are required of missiles
        // and bursts, since one function handles both pools.
        for (int64_t k = 0; k < 5; ++k) missiles[k].x = bursts[k].x = k;
        Game::RemoveObject(missiles, c.i, c.count);
        Game::RemoveObject(bursts, c.i, c.count);
        for (int64_t k = 0; k < 5; ++k) {
            EXPECT_EQ(missiles[k].x, c.order[k]);
            EXPECT_EQ(bursts[k].x, c.order[k]);
        }
    }
}

} // namespace
