// LongStallTest.cpp — one wave pass that catches up a long stall of the process (the
// program stopped for minutes, then continued: the toolbox runs every tick it missed, and
// the movers get them all at once). Whatever was in flight has finished in that pass,
// nothing is left drawn in the sky or drawn outside the playfield, and the wave can end.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/MoversFixture.h"
#include "support/ScreenDiff.h"

namespace {

constexpr Rect playfield = Rect(0, 0, Screen::width, 317);
constexpr Rect sky = Rect(0, 0, Screen::width, 250);

class LongStallTest : public MoversFixture {
protected:
    // A black playfield with nothing in flight, every city standing.
    void startOver() {
        blackOut();
        game.gWave1 = 1;
        game.gBursts = game.gICBMs = game.gABMs = game.gBombs = 0;
        game.gICBMsLeft = game.gBombsLeft = 0;
        game.gPlaneV = game.gPlaneTicks = game.gPlaneWait = 0;
        for (City& city : game.gCities()) city.alive = 1;
        game.gCitiesLeft1 = 6;
    }

    bool nothingFlies() const {
        return game.gBursts == 0 && game.gICBMs == 0 && game.gABMs == 0 && game.gBombs == 0 &&
               game.gPlaneV == 0;
    }
};

struct Scene {
    std::string what;
    std::function<void(Game&)> place; // puts it in flight and draws it
};

} // namespace

TEST_F(LongStallTest, EverythingInFlightHasFinishedAfterThePass) {
    const std::vector<Scene> scenes = {
        {"a lethal explosion, growing",
         [](Game& g) {
             g.StartExplosion(256, 150, 1);
             g.MoveExplosions(80);
         }},
        {"a smart bomb at wave 14",
         [](Game& g) {
             g.gWave1 = 14;
             g.LaunchBomb();
             g.gBombsLeft = 1;
             g.MoveBombs(30);
         }},
        {"the plane, mid-sky",
         [](Game& g) {
             g.gPlaneV = 600;
             g.gPlaneX = 16;
             g.gPlaneY = 140;
             g.gPlaneImage = g.gImage[20];
             g.MovePlane(150);
         }},
        {"the slowest ICBM: wave 1, low and shallow",
         [](Game& g) {
             g.LaunchICBM(496, 161);
             g.gICBMsLeft = 1;
             g.MoveMissiles(300);
         }},
        {"an interceptor",
         [](Game& g) {
             g.FireMissile(250, 256, 100, 20);
             g.MoveMissiles(5);
         }},
    };
    // Past 2^15 the ticks read as a negative 16-bit count; 2^16 + 100 reads as 100 again.
    for (const int64_t ticks : {int64_t{40000}, int64_t{65636}, int64_t{1} << 31}) {
        for (const Scene& scene : scenes) {
            SCOPED_TRACE(scene.what + ", " + std::to_string(ticks) + " ticks");
            startOver();
            if (scene.what.starts_with("the slowest")) nextRandGives(9, 0); // aimed far left
            scene.place(game);
            ASSERT_FALSE(nothingFlies());
            ASSERT_GT(whiteCount(sky), 0) << "drawn before the stall";
            const Screen::Snapshot before = w.screen.snapshot();
            game.WavePass(ticks);
            EXPECT_TRUE(nothingFlies());
            EXPECT_EQ(game.gICBMsLeft, 0);
            EXPECT_EQ(game.gBombsLeft, 0);
            EXPECT_EQ(whiteCount(sky), 0) << "trails, pictures and explosions erased";
            EXPECT_EQ(changedOutside(before.bytes, w.screen.snapshot().bytes, playfield), 0);
            if (scene.what.starts_with("the plane")) {
                EXPECT_GE(game.gPlaneWait, 90) << "it left the screen and a new wait began";
                EXPECT_LE(game.gPlaneWait, 329);
            }
            for (int64_t pass = 0; pass < 60; ++pass) game.WavePass(1);
            EXPECT_TRUE(nothingFlies()) << "and the wave goes on from there";
        }
    }
}
