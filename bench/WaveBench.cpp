// WaveBench.cpp — the cost of one tick of a wave with every pool full: 15 ICBMs, 5 smart
// bombs, 60 explosions and the plane, at wave 14. A tick is one pass of the wave loop,
// its event poll and one pass of the vertical-blank queue (clock and sound tasks). It
// must stay under 1% of a 60 Hz tick (167 us).
#include <benchmark/benchmark.h>

#include "game/Game.h"
#include "headless/ScriptedGame.h"

namespace {

// Passes measured from one filling of the pools; short enough that nothing lands, ends
// or leaves the screen meanwhile.
constexpr int64_t passesPerFill = 60;

struct WaveMachine : ScriptedGame<> {
    WaveMachine() {
        setUpPlayfieldWithSound();
        game.gInGame = 1;
        game.gPlayer = 1;
        game.gWave1 = 14;
        game.gWaveOn = 1;
        game.gVolume = 0;
        host->idleStep = 1.0 / 60.0; // one tick per idle
    }

    // A fresh wave-14 sky: ICBMs and bombs just launched at the top, sixty lethal
    // explosions of every size low over the ground, and the plane coming in from the left.
    void fillPools() {
        Game& g = game;
        g.NewWave();
        g.DrawScreen();
        g.DrawAllAmmo();
        g.gICBMsLeft = 30;
        for (int64_t i = 0; i < Game::maxICBMs; ++i) g.LaunchICBM(16 + 32 * i, 75);
        g.gBombsLeft = Game::maxBombs;
        for (int64_t i = 0; i < Game::maxBombs; ++i) g.LaunchBomb();
        for (int64_t i = 0; i < Game::maxBursts; ++i) {
            g.StartExplosion(16 + 24 * (i % 20), 200 + 15 * (i / 20), 1);
            g.gBurst[i].t = (i * 37) % 200; // every frame size, none near its end
        }
        g.gPlaneV = 600;
        g.gPlaneX = 16;
        g.gPlaneY = 140;
        g.gPlaneWait = 0;
        g.gPlaneTicks = 0;
        g.gPlaneImage = g.gImage[20];
    }

    bool poolsFull() const {
        const Game& g = game;
        return g.gICBMs == Game::maxICBMs && g.gBombs == Game::maxBombs &&
               g.gBursts == Game::maxBursts && g.gPlaneV != 0;
    }
};

// Time per iteration is the cost of one tick.
void BM_WavePassPoolsFull(benchmark::State& state) {
    WaveMachine m;
    int64_t passes = 0;
    int64_t fullPasses = 0;
    for (auto _ : state) {
        if (passes % passesPerFill == 0) {
            state.PauseTiming();
            m.fillPools();
            state.ResumeTiming();
        }
        fullPasses += m.poolsFull() ? 1 : 0;
        m.game.WavePass(1);
        m.game.DoEvents();
        m.host->idle();
        ++passes;
    }
    if (fullPasses != passes) state.SkipWithError("the pools emptied while measuring");
}
BENCHMARK(BM_WavePassPoolsFull)->Unit(benchmark::kMicrosecond);

} // namespace
