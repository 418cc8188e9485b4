// MoversFixture.h — a game on a headless machine, set up for the movers' tests: a
// black playfield, wave 1, all cities standing and full bases, with helpers that rig
// the random numbers and place ICBMs whose motion is easy to follow.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "support/GameWorld.h"

class MoversFixture : public ::testing::Test {
protected:
    GameWorld w;
    Game& game = w.game;

    void SetUp() override {
        w.setUpPlayfield();
        blackOut();
        game.gWave1 = 1;
        game.gMultiplier = 1;
        game.gCitiesLeft1 = 6;
        game.gCitiesLeft2 = 6;
        game.gLeftAmmo = game.gCenterAmmo = game.gRightAmmo = 10;
    }

    // The whole screen black, as the playfield is where nothing is drawn.
    void blackOut() {
        w.screen.draw([](Screen::Bits& bits) { bits.fill(0xFF); });
    }

    // White (drawn) pixels inside r, in screen coordinates.
    int64_t whiteCount(const Rect& r) {
        w.screen.snapshot(bits_);
        int64_t n = 0;
        for (int64_t v = r.top; v < r.bottom; ++v)
            for (int64_t h = r.left; h < r.right; ++h)
                n += screenbits::test(bits_, screenbits::index(h, v)) ? 0 : 1;
        return n;
    }
    // White pixels of the playfield (the button strip below it is the toolbox's).
    int64_t whiteCount() { return whiteCount(Rect(0, 0, Screen::width, 317)); }
    bool isWhite(int64_t h, int64_t v) const { return !w.screen.pixel(h, v); }

    // Chooses a generator seed whose next `draws` values satisfy `wanted`.
    void rigRandom(int64_t draws, const std::function<bool(const std::vector<int16_t>&)>& wanted) {
        for (int32_t seed = 1; seed < 1000000; ++seed) {
            w.tb.randSeed = seed;
            std::vector<int16_t> values;
            for (int64_t i = 0; i < draws; ++i) values.push_back(w.tb.random());
            if (wanted(values)) {
                w.tb.randSeed = seed;
                return;
            }
        }
        FAIL() << "no seed gives the wanted draws";
    }
    // The next Rand(n) gives value.
    void nextRandGives(int64_t n, int64_t value) {
        rigRandom(1, [&](const std::vector<int16_t>& r) { return std::abs(r[0]) % n == value; });
    }
    // The generator's seed after `draws` more draws, leaving it where it is.
    int32_t seedAfter(int64_t draws) {
        const int32_t saved = w.tb.randSeed;
        for (int64_t i = 0; i < draws; ++i) w.tb.random();
        const int32_t after = w.tb.randSeed;
        w.tb.randSeed = saved;
        return after;
    }

    // Chooses fastSeed so that its next step satisfies `wanted`.
    void rigFastSeed(const std::function<bool(uint16_t)>& wanted) {
        for (uint32_t s = 0; s < 65536; ++s) {
            game.fastSeed = static_cast<uint16_t>(s);
            game.StepFastSeed();
            if (wanted(game.fastSeed)) {
                game.fastSeed = static_cast<uint16_t>(s);
                return;
            }
        }
        FAIL() << "no fastSeed gives the wanted step";
    }

    // An ICBM launched from (x, y), then made to fall straight down perTick pixels a
    // tick (0: it hangs where it is).
    Missile& placeICBM(int64_t x, int64_t y, int64_t perTick) {
        game.LaunchICBM(x, y);
        Missile& m = game.gICBM[game.gICBMs - 1];
        m.dx = 0;
        game.InitTrail(m, 1);
        m.speed = perTick;
        m.dist = 1;
        game.gICBMsLeft = std::max(game.gICBMsLeft, game.gICBMs);
        return m;
    }

    // An explosion showing `frame`, at the start of that frame's time.
    Burst& placeBurst(int64_t x, int64_t y, int64_t frame, int64_t lethal) {
        Burst& b = game.gBurst[game.gBursts++];
        b = Burst{x, y, (280 * frame + 18) / 19, frame, lethal};
        return b;
    }

private:
    Screen::Bits bits_{};
};
