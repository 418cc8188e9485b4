// ExplosionsTest.cpp — explosions, smart bombs and the plane: the frames and their
// timing, the kill radii for ICBMs, bombs and the plane, chains and the full pool,
// impacts on the bases, the boom restart, bomb targets and steering, the plane's path
// and its drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/BurstArtwork.h"
#include "game/MoversFixture.h"

namespace {

// Drives the game's explosion, smart bomb and plane steps directly and checks counts, scores and
// white pixels. Tests put objects straight into the pools, call a Move method with a number of
// ticks, then look at what is left. A pool is its array plus a count, so a case empties one by
// zeroing the count, and the helpers here append at that count. Outcomes that hang on chance are
// fixed by rigging a seed just before the call that draws from it.
class ExplosionsTest : public MoversFixture {
protected:
    // An ICBM hanging at (x, y) with no trail drawn.
    Missile& hangICBM(int64_t x, int64_t y) {
        Missile& m = game.gICBM[game.gICBMs++];
        // Cases reset only the count, so the slot may still hold an earlier case's missile;
        // clearing it keeps old speed or time from leaking in.
        m = Missile{};
        m.x = m.x0 = m.lx = x;
        m.y = m.y0 = m.ly = y;
        m.steep = 1;
        // gICBMsLeft includes those already flying, so it may not be below gICBMs. A test that
        // wants an exact figure sets it after this call.
        game.gICBMsLeft = std::max(game.gICBMsLeft, game.gICBMs);
        return m;
    }
    // A smart bomb hanging at (x, y).
    Missile& hangBomb(int64_t x, int64_t y) {
        Missile& b = game.gBomb[game.gBombs++];
        b = Missile{};
        b.x = b.x0 = x;
        b.y = b.y0 = y;
        // 176 is the full fall from 75 to 250, both ends counted. With dist 1, a speed of 1 then
        // falls one pixel a tick.
        b.dy = 176;
        b.dist = 1;
        game.gBombsLeft = std::max(game.gBombsLeft, game.gBombs);
        return b;
    }
    // A plane flying right with its centre at (x, y).
    void flyPlane(int64_t x, int64_t y) {
        // A speed of 600 is 600/512 of a pixel a tick; a negative value flies left.
        game.gPlaneV = 600;
        game.gPlaneX = x;
        game.gPlaneY = y;
        game.gPlaneImage = game.gImage[20];
    }
};

// The frame shown from explosion time t on: the last k with ⌈280 k / 19⌉ ≤ t.
int64_t frameDueAt(int64_t t) {
    // Adding 18 before dividing by 19 rounds up. Frame 1 is due at 15 (280/19 = 14.7) and frame 17
    // at 251; frame 18 would be due at 266, the very tick the explosion ends.
    int64_t k = 0;
    while ((280 * (k + 1) + 18) / 19 <= t) ++k;
    return k;
}

// Steps one tick at a time, so a frame change that comes a single tick early or late fails at the
// t printed.
TEST_F(ExplosionsTest, AnExplosionGrowsAndShrinksThroughItsFramesAndEndsAt266) {
    game.StartExplosion(256, 150, 0);
    ASSERT_EQ(game.gBursts, 1);
    std::set<int64_t> shown;
    for (int64_t t = 1; t <= 265; ++t) {
        game.MoveExplosions(1);
        ASSERT_EQ(game.gBursts, 1) << "t " << t;
        ASSERT_EQ(game.gBurst[0].frame, frameDueAt(t)) << "t " << t;
        shown.insert(game.gBurst[0].frame);
        // The picture never reaches beyond the largest frame's square.
        if (t % 15 == 0) {
            // The count inside the 32 × 32 square equals the count of the whole screen only if no
            // white pixel lies outside it.
            EXPECT_EQ(whiteCount(Rect(240, 134, 272, 166)), whiteCount()) << "t " << t;
        }
    }
    EXPECT_EQ(shown.size(), 18u); // frames 0-17; 18 is never shown
    EXPECT_GT(whiteCount(), 0);
    game.MoveExplosions(1);
    EXPECT_EQ(game.gBursts, 0);
    EXPECT_EQ(whiteCount(), 0); // its last frame erased, and nothing left of the others
}

// The frame follows from the total time, not from the number of calls: at 100 ticks frame 6 (due
// at 89) shows and frame 7 (due at 104) does not, with the frames between skipped.
TEST_F(ExplosionsTest, AnExplosionGivenSeveralTicksJumpsAheadAndEndsOnTime) {
    game.StartExplosion(256, 150, 0);
    game.MoveExplosions(100);
    EXPECT_EQ(game.gBurst[0].frame, 6);
    game.MoveExplosions(165); // 265: the last frame still shows
    EXPECT_EQ(game.gBursts, 1);
    EXPECT_EQ(game.gBurst[0].frame, 17);
    game.MoveExplosions(50); // far past the end
    EXPECT_EQ(game.gBursts, 0);
}

TEST_F(ExplosionsTest, DrawBurstShowsTheFramesSquareCentredOnThePoint) {
    // Frame 0 is the 2 × 2 square at row and column 15 of the first burst picture.
    game.DrawBurst(0, 200, 150);
    // Three of the four pixels are white; the one at (200, 150) stays black. The square starts at
    // 199, 149 because half of its size, 1, is taken off the point.
    EXPECT_EQ(whiteCount(), 3);
    EXPECT_TRUE(isWhite(199, 149));
    EXPECT_TRUE(isWhite(200, 149));
    EXPECT_TRUE(isWhite(199, 150));
    game.EraseBurst(0, 200, 150);
    EXPECT_EQ(whiteCount(), 0);

    for (int64_t k = 0; k < 19; ++k) {
        SCOPED_TRACE(k);
        const int64_t n = gBurstSize[k];
        const int64_t h = n / 2;
        game.DrawBurst(k, 200, 150);
        // The square's top-left is the point less n / 2, rounded down. As above, equal counts
        // inside and overall prove that nothing was drawn beyond it.
        const int64_t inSquare = whiteCount(Rect(200 - h, 150 - h, 200 - h + n, 150 - h + n));
        EXPECT_GT(inSquare, 0);
        EXPECT_EQ(inSquare, whiteCount());
        // Frames 10-18 show the pictures of frames 8 down to 0 again.
        if (k >= 10) {
            // Frame k is still on the screen, so it must be cleared before the mirrored frame is
            // counted. Frame 18 is compared with 0 and 10 with 8; frame 9, the largest, has no
            // twin.
            blackOut();
            game.DrawBurst(18 - k, 200, 150);
            EXPECT_EQ(whiteCount(), inSquare);
        }
        // For k of 10 and up this erases the mirrored frame just drawn, which works because both
        // use the same picture.
        game.EraseBurst(k, 200, 150);
        EXPECT_EQ(whiteCount(), 0);
    }
}

// Frame 9 is 32 pixels wide, so at x = 3 it covers columns -13 to 18 and at 508 columns 492 to
// 523. Without clipping, the columns beyond 0-511 would land at the opposite edge of a
// neighbouring row, which the count near the point would miss and the full count would show.
TEST_F(ExplosionsTest, ABurstAtTheEdgeDoesNotWrapOntoTheNextRow) {
    for (const int64_t x : {3, 508}) {
        SCOPED_TRACE(x);
        game.DrawBurst(9, x, 150);
        const Rect near = x < 256 ? Rect(0, 134, 20, 166) : Rect(492, 134, 512, 166);
        EXPECT_GT(whiteCount(near), 0);
        EXPECT_EQ(whiteCount(near), whiteCount());
        game.EraseBurst(9, x, 150);
        EXPECT_EQ(whiteCount(), 0);
    }
}

// Reach is tested on the true distance, not on a box. Frames 8 and 9 both reach 16 along an axis,
// but (12, 12) has a squared distance of 288, which only frame 9 covers; 17 along an axis gives
// 289 and is out for it too.
TEST_F(ExplosionsTest, ALethalExplosionDestroysTheICBMsWithinItsRadius) {
    struct Case {
        int64_t frame, dx, dy;
        bool destroyed;
    };
    const Case cases[] = {
        {9, 16, 0, true},   {9, -16, 0, true}, {9, 0, 16, true},   {9, 17, 0, false},
        {9, 0, -17, false}, {9, 12, 12, true}, {8, 12, 12, false}, {8, 16, 0, true},
        {7, 15, 0, true},   {7, 16, 0, false}, {0, 3, 0, true},    {0, 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " at " << c.dx << "," << c.dy);
        game.gBursts = game.gICBMs = 0;
        game.gScore1 = 0;
        // An ICBM is worth 25 times the multiplier, so 75 here.
        game.gMultiplier = 3;
        game.gScoreChanged = 0;
        placeBurst(200, 150, c.frame, 1);
        hangICBM(200 + c.dx, 150 + c.dy);
        // Set after hangICBM, which only raises the figure; one destroyed ICBM must bring it to 4.
        game.gICBMsLeft = 5;
        game.MoveExplosions(1);
        EXPECT_EQ(game.gICBMs, c.destroyed ? 0 : 1);
        EXPECT_EQ(game.gICBMsLeft, c.destroyed ? 4 : 5);
        EXPECT_EQ(game.gScore1, c.destroyed ? 75 : 0);
        EXPECT_EQ(game.gScoreChanged, c.destroyed ? 1 : 0);
        // Stops the case when the count is wrong, before gBurst[1] is read.
        ASSERT_EQ(game.gBursts, c.destroyed ? 2 : 1);
        if (c.destroyed) { // it explodes in turn, lethally
            EXPECT_EQ(game.gBurst[1].x, 200 + c.dx);
            EXPECT_EQ(game.gBurst[1].y, 150 + c.dy);
            EXPECT_EQ(game.gBurst[1].lethal, 1);
        }
    }
}

// The three targets sit at the centre of the largest frame, so only the lethal flag of 0 can spare
// them.
TEST_F(ExplosionsTest, AHarmlessExplosionDestroysNothing) {
    placeBurst(200, 150, 9, 0);
    hangICBM(200, 150);
    hangBomb(200, 150);
    flyPlane(200, 150);
    game.MoveExplosions(1);
    EXPECT_EQ(game.gICBMs, 1);
    EXPECT_EQ(game.gBombs, 1);
    EXPECT_EQ(game.gPlaneV, 600);
    EXPECT_EQ(game.gBursts, 1);
}

// A destroyed ICBM's explosion joins the end of the pool while the pass is still running, and the
// pass must reach it. The second ICBM is 17 pixels from the first explosion, one too far, but 2
// from the new one, whose frame 0 already reaches 3.
TEST_F(ExplosionsTest, ExplosionsChainWithinOnePass) {
    game.gScore2 = 0;
    game.pScore = 1; // player 2's turn: the points go to player 2
    placeBurst(200, 150, 9, 1);
    hangICBM(215, 150); // within the first explosion's reach
    hangICBM(217, 150); // beyond it, but 2 pixels from the first ICBM
    game.MoveExplosions(1);
    EXPECT_EQ(game.gICBMs, 0);
    EXPECT_EQ(game.gBursts, 3);
    EXPECT_EQ(game.gScore2, 50);
    EXPECT_EQ(game.gScore1, 0);
}

// The pool holds 60. Destroying and scoring must not depend on getting a slot for the victim's own
// explosion, and StartExplosion on a full pool must leave it as it is.
TEST_F(ExplosionsTest, AFullPoolStartsNoMoreExplosionsButTheyStillDestroy) {
    for (int64_t i = 0; i < 60; ++i) placeBurst(20 + 8 * (i % 60), 100, 2, 0);
    // Gives up the last of the 60 harmless explosions so that the lethal one takes its slot and
    // the pool is full again.
    game.gBursts = 59;
    placeBurst(300, 200, 9, 1);
    hangICBM(300, 205);
    game.gScore1 = 0;
    game.MoveExplosions(1);
    EXPECT_EQ(game.gICBMs, 0);
    EXPECT_EQ(game.gScore1, 25);
    EXPECT_EQ(game.gBursts, 60);
    game.StartExplosion(100, 100, 1);
    EXPECT_EQ(game.gBursts, 60);
}

// Distance is measured to the nearest edge of the bomb's 8 × 8 square, 4 pixels from its centre.
// At (18, 13) that leaves (14, 9), a squared distance of 277: inside frame 9's reach and outside
// frame 8's. At (21, 0) it leaves 17, too far for either.
TEST_F(ExplosionsTest, ALethalExplosionDestroysSmartBombsWithinItsRadiusOfTheirEdge) {
    struct Case {
        int64_t frame, dx, dy;
        bool destroyed;
    };
    const Case cases[] = {
        {8, 20, 0, true},  {9, 20, 0, true},   {10, 20, 0, true}, {7, 20, 0, false},
        {9, 21, 0, false}, {9, 0, -21, false}, {9, 18, 13, true}, {8, 18, 13, false},
        {0, 7, 4, true},   {0, 8, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " at " << c.dx << "," << c.dy);
        game.gBursts = game.gBombs = 0;
        game.gScore1 = 0;
        game.gMultiplier = 2;
        // The last case may have left a bomb or an explosion on the screen, which would upset the
        // pixel count below.
        blackOut();
        placeBurst(200, 150, c.frame, 1);
        hangBomb(200 + c.dx, 150 + c.dy);
        // hangBomb draws nothing, so the picture is drawn here to give the hit something to erase.
        // Its top-left is 4 pixels up and left of the bomb's point.
        game.DrawImage(game.bm16, *game.gBombImage, 196 + c.dx, 146 + c.dy);
        game.gBombsLeft = 3;
        game.MoveExplosions(1);
        EXPECT_EQ(game.gBombs, c.destroyed ? 0 : 1);
        EXPECT_EQ(game.gBombsLeft, c.destroyed ? 2 : 3);
        EXPECT_EQ(game.gScore1, c.destroyed ? 400 : 0);
        EXPECT_EQ(game.gBursts, c.destroyed ? 2 : 1);
        if (c.destroyed) { // its picture gone, its explosion's first frame drawn in its place
            // Three is the white count of explosion frame 0. More would mean the bomb's picture
            // was left behind, or erased before it should be and drawn over.
            EXPECT_EQ(whiteCount(Rect(196 + c.dx, 146 + c.dy, 204 + c.dx, 154 + c.dy)), 3);
        }
    }
}

// The plane is a larger target: frame 9 reaches 32 and frame 0 reaches 17. On the diagonal, (23,
// 23) has a squared distance of 1058, below 33 × 33 = 1089, while (24, 24) has 1152 and is out.
TEST_F(ExplosionsTest, ALethalExplosionDestroysThePlaneWithinItsReach) {
    struct Case {
        int64_t frame, dx, dy;
        bool destroyed;
    };
    const Case cases[] = {
        {9, 32, 0, true},  {9, -32, 0, true},  {9, 33, 0, false}, {9, 0, 33, false},
        {9, 23, 23, true}, {9, 24, 24, false}, {0, 17, 0, true},  {0, 18, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " at " << c.dx << "," << c.dy);
        game.gBursts = 0;
        game.gScore1 = 0;
        game.gMultiplier = 1;
        // Starting from 0 makes the range check below prove that a new wait was drawn.
        game.gPlaneWait = 0;
        placeBurst(250, 140, c.frame, 1);
        flyPlane(250 + c.dx, 140 + c.dy);
        game.MoveExplosions(1);
        EXPECT_EQ(game.gPlaneV, c.destroyed ? 0 : 600);
        EXPECT_EQ(game.gScore1, c.destroyed ? 150 : 0);
        EXPECT_EQ(game.gBursts, c.destroyed ? 2 : 1);
        if (c.destroyed) { // a new wait of 90-329 ticks
            EXPECT_GE(game.gPlaneWait, 90);
            EXPECT_LE(game.gPlaneWait, 329);
        }
    }
}

// gBoom goes back to 1 when it is 0 or has reached the threshold; otherwise it is left alone. The
// threshold runs from 5 to 10, so 4 never restarts and 10 does whatever the seed.
TEST_F(ExplosionsTest, StartExplosionRestartsTheBoomPastASeededThreshold) {
    struct Case {
        int64_t boom;
        uint16_t seedMod6; // the stepped fastSeed modulo 6: the threshold is this + 5
        int64_t after;
    };
    const Case cases[] = {
        {0, 5, 1},  // silent: the boom starts
        {4, 0, 4},  // below every threshold
        {5, 0, 1},  // at the lowest
        {7, 3, 7},  // below a threshold of 8
        {8, 3, 1},  // at it
        {9, 5, 9},  // below the highest
        {10, 5, 1}, // at the highest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "boom " << c.boom << " threshold " << c.seedMod6 + 5);
        game.gBursts = 0;
        game.gBoom = c.boom;
        rigFastSeed([&](uint16_t s) { return s % 6 == c.seedMod6; });
        game.StartExplosion(100, 100, 0);
        EXPECT_EQ(game.gBoom, c.after);
    }
}

// A base is hit from 16 pixels left of its centre to 16 right, both ends included: 24-56, 234-266
// and 444-476.
TEST_F(ExplosionsTest, HitBasesEmptiesTheBaseUnderTheImpact) {
    struct Case {
        int64_t x, left, centre, right;
    };
    const Case cases[] = {
        {23, 7, 7, 7},  {24, 0, 7, 7},  {56, 0, 7, 7},  {57, 7, 7, 7},
        {233, 7, 7, 7}, {234, 0, 7, 7}, // the centre takes over the left base's interceptors
        {266, 0, 7, 7}, {267, 7, 7, 7}, {443, 7, 7, 7}, {444, 7, 7, 0},
        {476, 7, 7, 0}, {477, 7, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        game.gLeftAmmo = game.gCenterAmmo = game.gRightAmmo = 7;
        game.gAmmoChanged = 0;
        game.HitBases(c.x);
        EXPECT_EQ(game.gLeftAmmo, c.left);
        EXPECT_EQ(game.gCenterAmmo, c.centre);
        EXPECT_EQ(game.gRightAmmo, c.right);
        // A hit on the centre shows up as an empty left base, since its 7 interceptors have moved
        // to the centre, so testing the two sides covers the three bases.
        const bool hit = c.left == 0 || c.right == 0;
        EXPECT_EQ(game.gAmmoChanged, hit ? 1 : 0);
    }
    // With both side bases empty, a hit on the centre leaves it empty.
    game.gLeftAmmo = game.gRightAmmo = 0;
    game.gCenterAmmo = 4;
    game.HitBases(250);
    EXPECT_EQ(game.gCenterAmmo, 0);
}

// The first position is random, so the checks tie the fields to one another instead of to fixed
// numbers. Distances count both end pixels: dy is 250 - 75 + 1 = 176, and 30976 is its square.
TEST_F(ExplosionsTest, LaunchBombFallsFromTheTopAtTheWavesSpeed) {
    struct Case {
        int64_t wave, speed;
    };
    for (const Case& c : {Case{5, 124}, Case{14, 268}}) {
        SCOPED_TRACE(c.wave);
        game.gBombs = 0;
        game.gWave1 = c.wave;
        game.LaunchBomb();
        ASSERT_EQ(game.gBombs, 1);
        const Missile& b = game.gBomb[0];
        EXPECT_EQ(b.y, 75);
        EXPECT_EQ(b.y0, 75);
        EXPECT_EQ(b.x, b.x0);
        EXPECT_EQ(b.ty, 250);
        EXPECT_EQ(b.dx, b.tx - b.x + 1);
        EXPECT_EQ(b.dy, 176);
        EXPECT_EQ(b.dist, Game::ISqrt(b.dx * b.dx + 30976));
        EXPECT_EQ(b.speed, c.speed);
        EXPECT_EQ(b.t, 0);
    }
}

// Targets are numbered 0 to 8 from the left, with bases at 0, 4 and 8 and the six cities between.
// In each sequence r[0] gives x, r[1] is drawn and ignored, and the tries start at r[2].
TEST_F(ExplosionsTest, LaunchBombPrefersStandingCities) {
    auto kOf = [](int16_t r) { return std::abs(int64_t{r}) % 9; };
    auto isBase = [](int64_t k) { return k == 0 || k == 4 || k == 8; };
    struct Case {
        const char* why;
        std::array<int64_t, 6> alive;
        int64_t draws; // draws of the target choice
        std::function<bool(const std::vector<int16_t>&)> sequence;
        int64_t chosenTry; // 1-based
    };
    const std::vector<Case> cases = {
        {"a standing city at once",
         {1, 1, 1, 1, 1, 1},
         1,
         [&](const std::vector<int16_t>& r) { return !isBase(kOf(r[2])); },
         1},
        {"two bases refused, the third accepted",
         {1, 1, 1, 1, 1, 1},
         3,
         [&](const std::vector<int16_t>& r) {
             return isBase(kOf(r[2])) && isBase(kOf(r[3])) && isBase(kOf(r[4]));
         },
         3},
        {"a destroyed city refused",
         {0, 1, 1, 1, 1, 1},
         2,
         [&](const std::vector<int16_t>& r) { return kOf(r[2]) == 1 && kOf(r[3]) == 2; },
         2},
        {"ten refusals take the tenth",
         {0, 0, 0, 0, 0, 0},
         10,
         [&](const std::vector<int16_t>& r) {
             // The first two tries may be bases, which are refused anyway. From the third on a
             // base could be accepted and end the draws early, so the rigged sequence has none
             // there.
             return std::none_of(r.begin() + 4, r.end(), [&](int16_t v) { return isBase(kOf(v)); });
         },
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        game.gBombs = 0;
        for (int64_t i = 0; i < 6; ++i) game.gCities1[i].alive = c.alive[i];
        rigRandom(2 + c.draws, c.sequence); // x, the ignored Rand(9), then the tries
        // Reads the coming numbers ahead of time to know what the launch will draw, notes the seed
        // they lead to, then puts the seed back so that LaunchBomb draws the same ones.
        std::vector<int16_t> draws;
        const int32_t seed = w.tb.randSeed;
        for (int64_t i = 0; i < 2 + c.draws; ++i) draws.push_back(w.tb.random());
        const int32_t seedAfterLaunch = w.tb.randSeed;
        w.tb.randSeed = seed;
        game.LaunchBomb();
        EXPECT_EQ(game.gBomb[0].x, std::abs(int64_t{draws[0]}) % 512);
        // Try 1 is draws[2], hence the offset of 1.
        EXPECT_EQ(game.gBomb[0].tx, Game::gTargetX[kOf(draws[1 + c.chosenTry])]);
        EXPECT_EQ(w.tb.randSeed, seedAfterLaunch); // no further tries drawn
    }
}

// An explosion is in the way when the straight path's x, not the bomb's own, falls in its box.
// Frame 0 at 200 has a box of 178 to 222. A path at or right of the centre sends the bomb right,
// otherwise left, towards a point 5 pixels outside the box: 227 on the right, so a bomb at 224
// moves only 3.
TEST_F(ExplosionsTest, SteerBombSwervesAroundTheFirstExplosionInItsWay) {
    struct Case {
        const char* why;
        int64_t bombX, pathX; // where the bomb is, where its straight path wants it
        int64_t frame;        // of an explosion at (200, 150); -1 none
        int64_t secondX;      // a second explosion, frame 0, at (secondX, 150); -1 none
        int64_t x;            // where it goes
    };
    const Case cases[] = {
        {"no explosion: the straight path", 200, 203, -1, -1, 203},
        {"no explosion: at most 5 pixels sideways", 100, 200, -1, -1, 105},
        {"in the way: off to the right, 4 pixels a step", 200, 200, 0, -1, 204},
        {"in the way, path left of centre: off to the left", 200, 199, 0, -1, 196},
        {"near the box's side: the rest of the way", 224, 200, 0, -1, 227},
        {"5 pixels beyond the box: no further", 227, 200, 0, -1, 227},
        {"just outside a small frame's box", 177, 177, 0, -1, 177},
        {"just inside it", 178, 178, 0, -1, 174},
        {"frame 9 reaches 18 + 2", 179, 179, 9, -1, 179},
        {"frame 9 in the way", 180, 180, 9, -1, 176},
        {"frame 16 reaches 32 + 2", 166, 166, 16, -1, 162},
        {"swerving to the box's far side, 5 pixels a step", 150, 199, 4, -1, 155},
        {"only the first explosion in the way counts", 200, 200, 0, 210, 204},
        {"one not in the way is passed over", 240, 240, 0, 250, 236},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        game.gBursts = 0;
        if (c.frame >= 0) placeBurst(200, 150, c.frame, 1);
        // At 210 the second explosion would push a path of 200 to the left, to 196; the expected
        // 204 shows that the first one decided. At 250 it decides itself, since 240 lies outside
        // the first one's box.
        if (c.secondX >= 0) placeBurst(c.secondX, 150, 0, 1);
        Missile b;
        b.x = c.bombX;
        // x0 carries the straight path and x the bomb's place, so a case can have the bomb already
        // off its path.
        b.x0 = c.pathX;
        b.y0 = 140;
        b.y = 148;
        b.dy = 176;
        b.t = 10;
        b.speed = b.dist = 1; // 10 pixels fallen: at 150, level with the explosion
        const Point next = game.SteerBomb(b);
        EXPECT_EQ(next.v, 150);
        EXPECT_EQ(next.h, c.x);
    }
}

// A move that would be under two pixels is held back, but its time is kept: after one tick the
// bomb is due at 101 and stays at 100, and after the second it goes straight to 102.
TEST_F(ExplosionsTest, ABombMovesInStepsOfAtLeastTwoPixels) {
    Missile& b = hangBomb(300, 100);
    b.speed = 1; // one pixel a tick, straight down
    b.y0 = 100;
    game.MoveBombs(1);
    EXPECT_EQ(b.y, 100);
    EXPECT_EQ(whiteCount(), 0); // not yet drawn
    game.MoveBombs(1);
    EXPECT_EQ(b.y, 102);
    EXPECT_EQ(whiteCount(), whiteCount(Rect(296, 98, 304, 106)));
    EXPECT_GT(whiteCount(), 0);
    game.MoveBombs(2);
    EXPECT_EQ(b.y, 104);
    EXPECT_EQ(whiteCount(), whiteCount(Rect(296, 100, 304, 108))); // the old picture erased
}

// From 248 at one pixel a tick, three ticks carry the bomb to 251, past the ground at 250. Only a
// city hit starts an explosion; a base loses its interceptors without one, and open ground gives
// neither. The bomb leaves the pool in each case.
TEST_F(ExplosionsTest, ALandingBombDestroysTheCityOrTheBaseUnderIt) {
    struct Case {
        int64_t x;
        int64_t city; // -1 none
        int64_t leftAmmo;
    };
    const Case cases[] = {{150, 1, 7}, {165, -1, 7}, {40, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        game.gCities1 = Game::newCities();
        game.gCitiesLeft1 = 6;
        game.gLeftAmmo = 7;
        game.gBursts = game.gBombs = 0;
        Missile& b = hangBomb(c.x, 248);
        b.speed = 1;
        game.gBombsLeft = 2;
        game.MoveBombs(3);
        EXPECT_EQ(game.gBombs, 0);
        EXPECT_EQ(game.gBombsLeft, 1);
        EXPECT_EQ(game.gCitiesLeft1, c.city >= 0 ? 5 : 6);
        if (c.city >= 0) {
            EXPECT_EQ(game.gCities1[c.city].alive, 0);
        }
        EXPECT_EQ(game.gBursts, c.city >= 0 ? 1 : 0);
        EXPECT_EQ(game.gLeftAmmo, c.leftAmmo);
    }
}

// Ticks collect in gPlaneTicks until there are at least three, and are then spent together, so a
// call with 5 takes 5 off the wait. Ticks spent while no ICBM flies are dropped, not saved up.
TEST_F(ExplosionsTest, ThePlaneMovesEveryThirdTickAndWaitsOnlyWhileICBMsFly) {
    game.gPlaneWait = 10;
    game.MovePlane(1);
    game.MovePlane(1);
    EXPECT_EQ(game.gPlaneWait, 10);
    game.MovePlane(1); // three ticks collected, but no ICBM flies
    EXPECT_EQ(game.gPlaneWait, 10);
    EXPECT_EQ(game.gPlaneTicks, 0);
    hangICBM(100, 100);
    game.MovePlane(5);
    EXPECT_EQ(game.gPlaneWait, 5);
    game.MovePlane(5);
    EXPECT_EQ(game.gPlaneWait, 0);
    EXPECT_EQ(game.gPlaneV, 0);
    // Worked out before the call, because starting the plane moves the seed on; a start must use
    // exactly three random numbers.
    const int32_t afterThreeDraws = seedAfter(3);
    game.MovePlane(3); // the wait is over: a plane starts
    EXPECT_NE(game.gPlaneV, 0);
    EXPECT_EQ(w.tb.randSeed, afterThreeDraws);
    EXPECT_EQ(whiteCount(), 0); // first drawn at its next step
}

// Starts are random, so 60 of them are made and the pictures seen are gathered. Image 19 may fly
// either way, 20 only right and 21 only left.
TEST_F(ExplosionsTest, APlaneStartsAtTheSideItFliesFrom) {
    hangICBM(100, 100);
    std::set<int64_t> images;
    for (int i = 0; i < 60; ++i) {
        game.gPlaneV = 0;
        game.gPlaneWait = 0;
        game.MovePlane(3);
        ASSERT_TRUE(game.gPlaneV == 600 || game.gPlaneV == -600);
        const bool right = game.gPlaneV > 0;
        EXPECT_EQ(game.gPlaneX, right ? 16 : 496);
        EXPECT_GE(game.gPlaneY, 113);
        EXPECT_LE(game.gPlaneY, 162);
        // An image not in the list gives the list's size as its index, which the next check
        // rejects.
        const int64_t image = std::find(game.gImage.begin(), game.gImage.end(), game.gPlaneImage) -
                              game.gImage.begin();
        EXPECT_TRUE(image == 19 || image == (right ? 20 : 21)) << image;
        images.insert(image);
    }
    EXPECT_EQ(images, (std::set<int64_t>{19, 20, 21}));
}

TEST_F(ExplosionsTest, ThePlaneCrossesTheSkyAndLeavesAtTheFarSide) {
    for (const int64_t v : {600, -600}) {
        SCOPED_TRACE(v);
        blackOut();
        game.gICBMs = 8; // too many flying for drops
        game.gPlaneV = v;
        game.gPlaneX = v > 0 ? 16 : 496;
        game.gPlaneY = 140;
        // While a plane flies, gPlaneWait holds the ticks flown instead of a wait, so a crossing
        // starts from 0.
        game.gPlaneWait = 0;
        game.gPlaneImage = game.gImage[v > 0 ? 20 : 21];
        for (int64_t t = 3; t <= 408; t += 3) {
            game.MovePlane(3);
            ASSERT_EQ(game.gPlaneV, v) << "t " << t;
            // Position comes from the total time, so rounding does not add up: 408 ticks give 478
            // pixels, where 136 separate steps of 3.5 cut to 3 would give only 408.
            const int64_t travelled = t * 600 / 512;
            EXPECT_EQ(game.gPlaneX, v > 0 ? 16 + travelled : 496 - travelled) << "t " << t;
            const int64_t x = game.gPlaneX;
            if (t % 15 == 0) { // drawn at its place, erased from the last
                EXPECT_EQ(whiteCount(), whiteCount(Rect(x - 16, 124, x + 16, 156))) << "t " << t;
            }
        }
        EXPECT_GT(whiteCount(), 0);
        // 411 ticks make 481 pixels, which puts the plane at 497 or 15, one pixel past the far
        // side's starting place.
        game.MovePlane(3); // 411 ticks: beyond the edge
        EXPECT_EQ(game.gPlaneV, 0);
        EXPECT_GE(game.gPlaneWait, 90);
        EXPECT_LE(game.gPlaneWait, 329);
        EXPECT_EQ(whiteCount(), 0);
    }
}

// A drop needs at most 7 ICBMs flying and a seed that hits, and is then cut to what the wave still
// has to launch: three wanted with 2 to come gives 2. The limit of 7 is checked before the drop,
// so 7 flying may become 10.
TEST_F(ExplosionsTest, ThePlaneDropsNoMoreICBMsThanTheWaveHasToLaunch) {
    struct Case {
        int64_t inFlight, toCome;
        bool seedHits;
        int64_t dropped;
    };
    const Case cases[] = {
        {0, 5, true, 3}, {7, 5, true, 3}, {0, 2, true, 2},  {0, 1, true, 1},
        {0, 0, true, 0}, {8, 5, true, 0}, {0, 5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inFlight << " flying, " << c.toCome << " to come");
        game.gICBMs = 0;
        for (int64_t i = 0; i < c.inFlight; ++i) hangICBM(20 + 10 * i, 90);
        // Flying and still to come together, set last because hangICBM raises it.
        game.gICBMsLeft = c.inFlight + c.toCome;
        flyPlane(200, 130);
        game.gPlaneWait = 156; // 159 ticks into its flight after this step: x 202
        // For the missing case this asks for a seed whose remainder is above 1, so one line rigs
        // both outcomes.
        rigFastSeed([&](uint16_t s) { return (s % 100 <= 1) == c.seedHits; });
        const uint16_t seedBefore = game.fastSeed;
        nextRandGives(2, 1); // up to three
        game.MovePlane(3);
        // With 8 flying the seed must not be stepped at all; with 7 or fewer it is, even when
        // nothing is left to drop.
        EXPECT_EQ(game.fastSeed != seedBefore, c.inFlight <= 7);
        ASSERT_EQ(game.gICBMs, c.inFlight + c.dropped);
        for (int64_t i = c.inFlight; i < game.gICBMs; ++i) {
            // Compared with the plane's x after the step, since drops start from where the plane
            // has moved to.
            EXPECT_EQ(game.gICBM[i].x0, game.gPlaneX);
            EXPECT_EQ(game.gICBM[i].y0, 130);
        }
    }
}

} // namespace
