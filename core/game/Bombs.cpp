// Bombs.cpp — smart bombs: launched at the top of the sky towards a standing city if
// they can find one, they fall like ICBMs but are drawn as a small picture and swerve
// around explosions in their way.
#include <algorithm>
#include <cstdlib>

#include "base/Fatal.h"
#include "game/BurstArtwork.h"
#include "game/Fixed16.h"
#include "game/Game.h"

void Game::LaunchBomb() {
    if (gBombs > maxBombs - 1) ktFatal("LaunchBomb: the bomb pool is full");
    Missile& b = gBomb[gBombs];
    const int64_t x = Rand(512);
    Rand(9); // drawn and ignored
    const int64_t k = BombTarget();
    b.x = b.x0 = x;
    b.y = b.y0 = 75;
    b.tx = gTargetX[k];
    b.ty = 250;
    b.dx = b.tx - x + 1;
    b.dy = 176;
    b.dist = ISqrt(b.dx * b.dx + 30976);
    b.speed = 16 * (gWave() - 1) + 60;
    b.t = 0;
    gBombs += 1;
}

// Ten tries at most: a base only from the third try on, a city only while it stands;
// after ten refusals the tenth pick stands.
int64_t Game::BombTarget() {
    constexpr int64_t tries = 10;
    int64_t k = 0;
    for (int64_t attempt = 1; attempt <= tries; ++attempt) {
        const int16_t r = tb.random();
        k = r == INT16_MIN ? 0 : std::abs(r) % 9;
        const bool isBase = k == 0 || k == 4 || k == 8;
        if (isBase && attempt >= 3) break;
        if (!isBase && gCities()[k < 4 ? k - 1 : k - 2].alive == 1) break;
    }
    return k;
}

// The straight path's next point, bent around the first explosion that lies in the
// way: at most 5 pixels sideways per step, and no further than 5 pixels beyond the
// explosion's box.
Point Game::SteerBomb(const Missile& b) {
    const int64_t s = MulDiv(heldTicks(b.t), b.speed, b.dist);
    const int64_t y = b.y0 + s;
    int64_t w = b.x0 + MulDiv(b.dx, s, b.dy);
    for (int64_t i = 0; i < gBursts; ++i) {
        const Burst& e = gBurst[i];
        const int64_t R = (e.frame < 9 ? 20 : gBurstSize[e.frame / 2]) + 2;
        if (std::abs(e.x - w) > R || std::abs(e.y - y) > R) continue;
        const int64_t R5 = R + 5;
        const int64_t m = std::min<int64_t>(std::abs(R5 - std::abs(e.x - b.x)), 4);
        w = w < e.x ? std::max(b.x - m, e.x - R5) : std::min(b.x + m, e.x + R5);
        break;
    }
    return Point(b.x + std::clamp<int64_t>(w - b.x, -5, 5), y);
}

// A bomb moves in steps of at least 2 pixels down; until then it stays where it is
// drawn.
void Game::MoveBombs(int64_t elapsed) {
    DoEvents();
    for (int64_t n = 0; n < gBombs;) {
        Missile& bm = gBomb[n];
        bm.t += elapsed;
        const Point next = SteerBomb(bm);
        if (next.v - bm.y <= 1) {
            ++n;
            continue;
        }
        if (next.v <= 250) {
            EraseImage(bm16, *gBombImage, bm.x - 4, bm.y - 4);
            DrawImage(bm16, *gBombImage, next.h - 4, next.v - 4);
            bm.x = next.h;
            bm.y = next.v;
            ++n;
            continue;
        }
        HitGround(next.h, next.v);
        EndBomb(n);
    }
}

void Game::EndBomb(int64_t n) {
    const Missile& bm = gBomb[n];
    EraseImage(bm16, *gBombImage, bm.x - 4, bm.y - 4);
    RemoveObject(gBomb, n, gBombs);
    gBombs -= 1;
    gBombsLeft -= 1;
}
