// Explosions.cpp — explosions and what they do: starting them, growing and shrinking
// them frame by frame, the lethal ones destroying ICBMs, smart bombs and the plane
// within their radius (each of which explodes in turn), and impacts on the ground.
#include <algorithm>
#include <cstdlib>

#include "game/BurstArtwork.h"
#include "game/Fixed16.h"
#include "game/Game.h"

void Game::StartExplosion(int64_t x, int64_t y, int64_t lethal) {
    if (gBursts > maxBursts - 1) return;
    // Restart the boom now and then, so that a chain of explosions keeps rumbling.
    if (gBoom == 0) gBoom = 1;
    StepFastSeed();
    if (gBoom >= fastSeed % 6 + 5) gBoom = 1;
    Burst& b = gBurst[gBursts];
    b.x = x;
    b.y = y;
    b.t = 0;
    b.frame = 0;
    b.lethal = lethal;
    gBursts += 1;
}

void Game::AddScore(int64_t points) {
    gScore() += points * gMultiplier;
    gScoreChanged = 1;
}

// The lethal checks use the frame shown before this pass's animation step; explosions
// started here (a chain) are handled later in the same pass.
void Game::MoveExplosions(int64_t elapsed) {
    DoEvents();
    for (int64_t i = 0; i < gBursts;) {
        Burst& b = gBurst[i];
        b.t += elapsed;
        const int64_t f = b.frame;
        if (b.lethal != 0) {
            const int64_t r2 = gBurstRadius2[f];
            for (int64_t j = 0; j < gICBMs;) {
                const Missile& m = gICBM[j];
                const int64_t dx = b.x - m.x;
                const int64_t dy = b.y - m.y;
                if (dx > 16 || dy > 16 || dx < -16 || dy < -16 || dx * dx + dy * dy > r2) {
                    ++j;
                    continue;
                }
                StartExplosion(m.x, m.y, 1);
                EndICBM(j);
                AddScore(25);
            }
            for (int64_t k = 0; k < gBombs;) {
                const Missile& bm = gBomb[k];
                const int64_t ax = std::abs(b.x - bm.x) - 4; // the bomb is 8 pixels wide
                const int64_t ay = std::abs(b.y - bm.y) - 4;
                const int64_t a = std::max<int64_t>(ax, 0);
                const int64_t c = std::max<int64_t>(ay, 0);
                if (ax >= 17 || ay >= 17 || a * a + c * c > r2) {
                    ++k;
                    continue;
                }
                StartExplosion(bm.x, bm.y, 1);
                EndBomb(k);
                AddScore(200);
            }
            if (gPlaneV != 0) {
                const int64_t reach = r2 + 16 * gBurstSize[f] + 256;
                const int64_t dx = gPlaneX - b.x;
                const int64_t dy = gPlaneY - b.y;
                if (-32 <= dx && dx <= 32 && -32 <= dy && dy <= 32 && dx * dx + dy * dy <= reach) {
                    EraseImage(bm32, *gPlaneImage, gPlaneX - 16, gPlaneY - 16);
                    gPlaneV = 0;
                    gPlaneWait = Rand(240) + 90;
                    StartExplosion(gPlaneX, gPlaneY, 1);
                    AddScore(150);
                }
            }
        }
        const int64_t T = asSigned16(heldTicks(b.t)); // a stall ends it, never a frame below 0
        const int64_t o = 19 * T / 280;
        const bool changes = f == 0 || o != f;
        if (T >= 280 || (changes && T > 265)) { // it ends
            EraseBurst(f, b.x, b.y);
            RemoveObject(gBurst, i, gBursts);
            gBursts -= 1;
            continue;
        }
        if (changes) {
            if (T >= 133) EraseBurst(f, b.x, b.y); // shrinking: the larger frame goes first
            DrawBurst(o, b.x, b.y);
            b.frame = o;
        }
        ++i;
    }
}

void Game::DrawBurst(int64_t k, int64_t x, int64_t y) { PaintBurst(k, x, y, false); }

void Game::EraseBurst(int64_t k, int64_t x, int64_t y) { PaintBurst(k, x, y, true); }

// Pixels that would fall beyond the left or right edge are skipped rather than wrapped
// onto the neighbouring row.
void Game::PaintBurst(int64_t k, int64_t x, int64_t y, bool black) {
    const int64_t n = gBurstSize[k];
    const int64_t h = n / 2;
    const int64_t o = gBurstOffset[k];
    const Image& image = *gImage[k];
    tb.screen().draw([&](Screen::Bits& bits) {
        for (int64_t r = 0; r < n; ++r) {
            for (int64_t c = 0; c < n; ++c) {
                const int64_t bit = o + c;
                const uint8_t byte = image.bytes[(o + r) * bmBurstRowBytes + bit / 8];
                if ((byte & (0x80u >> (bit % 8))) == 0) continue;
                const int64_t screenH = x - h + c;
                if (screenH < 0 || screenH >= Screen::width) continue;
                screenbits::put(bits, screenbits::index(screenH, y - h + r), black);
            }
        }
    });
}

// The bases are not destroyed; they lose their interceptors for the rest of the wave.
void Game::HitBases(int64_t x) {
    if (gLeftBaseL <= x && x <= gLeftBaseR) {
        gLeftAmmo = 0;
        gAmmoChanged = 1;
    }
    if (gCenterBaseL <= x && x <= gCenterBaseR) {
        gCenterAmmo = 0;
        RefillCenter();
        gAmmoChanged = 1;
    }
    if (gRightBaseL <= x && x <= gRightBaseR) {
        gRightAmmo = 0;
        gAmmoChanged = 1;
    }
}

// A city already destroyed stays so, and makes no explosion.
void Game::HitGround(int64_t x, int64_t y) {
    for (City& city : gCities()) {
        if (city.alive != 1 || x < city.left || x > city.right) continue;
        city.alive = 0;
        gCitiesLeft() -= 1;
        EraseImage(bm32, *gImage[22], city.left, 250);
        StartExplosion(x, y, 0);
    }
    HitBases(x);
}
