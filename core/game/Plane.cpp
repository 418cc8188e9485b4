// Plane.cpp — the plane (or saucer) that crosses the sky while ICBMs fly and now and
// then drops more of the wave's ICBMs.
//
// gPlaneWait counts down the ticks before the next plane while none flies, and counts
// up the ticks since it appeared while one does.
#include <algorithm>

#include "game/Fixed16.h"
#include "game/Game.h"

// The plane moves at most every third tick, by all the ticks collected.
void Game::MovePlane(int64_t elapsed) {
    gPlaneTicks += elapsed;
    if (gPlaneTicks < 3) return;
    const int64_t e = gPlaneTicks;
    gPlaneTicks = 0;
    if (gPlaneV != 0) {
        FlyPlane(e);
        return;
    }
    if (gICBMs <= 0) return; // a plane only comes, and the wait only runs, while ICBMs fly
    if (gPlaneWait > 0) {
        gPlaneWait -= e;
        return;
    }
    StartPlane();
}

void Game::StartPlane() {
    if (Rand(2) != 0) {
        gPlaneV = -600;
        gPlaneX = 496;
    } else {
        gPlaneV = 600;
        gPlaneX = 16;
    }
    gPlaneWait = 0;
    if (Rand(2) != 0)
        gPlaneImage = gImage[gPlaneV > 0 ? 20 : 21]; // the plane facing its way
    else
        gPlaneImage = gImage[19]; // the saucer
    gPlaneY = 162 - Rand(50);
}

void Game::FlyPlane(int64_t e) {
    gPlaneWait += e;
    EraseImage(bm32, *gPlaneImage, gPlaneX - 16, gPlaneY - 16);
    const int64_t flown = heldTicks(gPlaneWait);
    gPlaneX = gPlaneV > 0 ? MulDiv(flown, gPlaneV, 512) + 16 : 496 - MulDiv(flown, -gPlaneV, 512);
    if (gPlaneX < 16 || gPlaneX > 496) { // it has left the screen
        gPlaneV = 0;
        gPlaneWait = Rand(240) + 90;
        return;
    }
    DrawImage(bm32, *gPlaneImage, gPlaneX - 16, gPlaneY - 16);
    if (gICBMs > 7) return;
    StepFastSeed();
    if (fastSeed % 100 > 1) return;
    // Never more than the wave still has to launch.
    const int64_t n = std::min(Rand(2) + 2, gICBMsLeft - gICBMs);
    for (int64_t c = 0; c < n; ++c) LaunchICBM(gPlaneX, gPlaneY);
}
