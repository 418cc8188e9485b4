// Missiles.cpp — ICBMs and interceptors: the game's 16-bit fixed-point arithmetic, the
// launches, the movers that land, split and explode them, and their trails, drawn and
// erased pixel by pixel along a Bresenham walk.
//
// All motion is recomputed from the ticks flown since launch, so a slow pass makes the
// missiles jump forward instead of slowing them down.
#include <algorithm>
#include <cstdlib>

#include "base/Fatal.h"
#include "game/Fixed16.h"
#include "game/Game.h"

// --- Fixed-point arithmetic: a 16 × 16-bit multiply and a 32 / 16-bit divide ---

// a × b / c on 16-bit words. A quotient that does not fit in 16 bits overflows the
// divide, which then leaves the low word of the product.
int64_t Game::MulDiv(int64_t a, int64_t b, int64_t c) {
    const int16_t divisor = asSigned16(c);
    if (divisor == 0) return 0;
    const int32_t product = int32_t{asSigned16(a)} * int32_t{asSigned16(b)};
    const int32_t quotient = product / divisor;
    if (quotient < INT16_MIN || quotient > INT16_MAX) return asSigned16(product);
    return quotient;
}

// A 32-bit divide built from 16-bit divides: a divisor of 65536 or more is shifted
// down into a word with the dividend, and the quotient corrected by one.
int64_t Game::ldiv(int64_t a, int64_t b) {
    const int32_t dividend = asSigned32(a);
    const int32_t divisor = asSigned32(b);
    if (divisor == 0) return 0;
    const bool negative = (dividend < 0) != (divisor < 0);
    const int64_t A = std::abs(int64_t{dividend});
    const int64_t B = std::abs(int64_t{divisor});
    int64_t q = 0;
    if (B < 65536) {
        q = A / B;
    } else {
        int64_t shiftedA = A;
        int64_t shiftedB = B;
        int64_t before = 0;
        do {
            before = shiftedB;
            shiftedA >>= 1;
            shiftedB >>= 1;
        } while (before > 0x1FFFF);
        q = low16(shiftedA / shiftedB);
        if (B * q > A) q -= 1;
    }
    return negative ? -q : q;
}

// Newton's iteration that stops one step early: sometimes one more than the integer
// square root (ISqrt(3) is 2, ISqrt(48) is 7).
int64_t Game::ISqrt(int64_t n) {
    int64_t hi = n >> 1;
    for (;;) {
        const int64_t lo = ldiv(n, hi);
        const int64_t s = hi + lo;
        const int64_t mid = s >> 1;
        if (std::abs(lo - mid) <= 1) return mid;
        if (s <= 1) return 0;
        hi = mid;
    }
}

// --- Launches ---

void Game::LaunchICBM(int64_t x, int64_t y) {
    const int64_t k = Rand(9); // drawn even when the pool is full
    if (gICBMs > maxICBMs - 1) return;
    Missile& m = gICBM[gICBMs];
    m.x = m.x0 = m.lx = x;
    m.y = m.y0 = m.ly = y;
    m.tx = gTargetX[k];
    m.ty = 250;
    m.dx = m.tx - x + 1;
    m.dy = 251 - y;
    m.dist = ISqrt(asSigned32(m.dx * m.dx + m.dy * m.dy));
    m.tailx = MulDiv(m.dx, 40, m.dist);
    m.taily = MulDiv(m.dy, 40, m.dist);
    m.speed = MulDiv(m.dy, 16 * (gWave() - 1) + 30, 176);
    m.t = 0;
    InitTrail(m, 1);
    gICBMs += 1;
}

int64_t Game::FireMissile(int64_t x, int64_t tx, int64_t ty, int64_t v) {
    if (ty < 75 || ty > 234 || gABMs > maxABMs - 1) return 0;
    Missile& m = gABM[gABMs];
    m.x = x;
    m.y = 250;
    m.dx = tx - x;
    m.dy = 251 - ty;
    m.dist = ISqrt(m.dx * m.dx + m.dy * m.dy);
    m.x0 = m.lx = x;
    m.y0 = m.ly = 250;
    m.tailx = MulDiv(m.dx, 40, m.dist);
    m.taily = -MulDiv(m.dy, 40, m.dist);
    m.tx = tx;
    m.ty = ty;
    m.speed = (v * m.dy) >> 2;
    m.t = 0;
    InitTrail(m, -1);
    gABMs += 1;
    gAmmoChanged = 1;
    return 1;
}

// xstep always steps the major coordinate, ystep the minor one.
void Game::InitTrail(Missile& m, int64_t ydir) {
    const int64_t s = m.dx > 0 ? 1 : -1;
    m.xstep = s;
    m.ystep = ydir;
    const int64_t ax = std::abs(m.dx);
    const int64_t ay = std::abs(m.dy);
    m.steep = 0;
    int64_t major = ax;
    int64_t minor = ay;
    if (ax < ay) {
        m.xstep = ydir;
        m.ystep = s;
        m.steep = 1;
        major = ay;
        minor = ax;
    }
    m.inc1 = 2 * minor;
    m.inc2 = 2 * minor - 2 * major;
    m.err = 2 * minor - major;
}

// --- Movers ---

void Game::MoveMissiles(int64_t elapsed) {
    if (elapsed == 0) return;
    DoEvents();
    for (int64_t i = 0; i < gABMs;) {
        Missile& m = gABM[i];
        m.t += elapsed;
        const int64_t s = MulDiv(heldTicks(m.t), m.speed, m.dist); // the height climbed
        const int64_t nx = m.x0 + MulDiv(s, m.dx, m.dy);
        const int64_t ny = 250 - s;
        if (ny < m.ty) { // past its target height: it explodes there
            m.x = m.tx;
            m.y = m.ty;
            AdvanceTrail(m);
            StartExplosion(m.tx, m.ty, 1);
            DrawTargetMark(m, Pat::black);
            EraseTrail(m);
            RemoveObject(gABM, i, gABMs);
            gABMs -= 1;
            continue;
        }
        if (m.t == elapsed) DrawTargetMark(m, Pat::white); // its first move
        m.x = nx;
        m.y = ny;
        AdvanceTrail(m);
        ++i;
    }
    DoEvents();
    for (int64_t i = 0; i < gICBMs;) {
        Missile& m = gICBM[i];
        m.t += elapsed;
        const int64_t s = MulDiv(heldTicks(m.t), m.speed, m.dist); // the height fallen
        const int64_t ny = m.y0 + s;
        const int64_t nx = m.x0 + MulDiv(s, m.dx, m.dy);
        if (ny > 250) {
            HitGround(nx, ny);
            EndICBM(i);
            continue;
        }
        if (116 <= ny && ny <= 161 && gICBMs <= 7) {
            StepFastSeed();
            if (fastSeed % 100 == 0 && gICBMsLeft - gICBMs >= 3) {
                // The children are appended at the end and move in this same pass.
                const int64_t n = 2 + Rand(2);
                for (int64_t c = 0; c < n; ++c) LaunchICBM(nx, ny);
                EndICBM(i);
                continue;
            }
        }
        m.x = nx;
        m.y = ny;
        AdvanceTrail(m);
        ++i;
    }
}

void Game::EndICBM(int64_t i) {
    EraseTrail(gICBM[i]);
    RemoveObject(gICBM, i, gICBMs);
    gICBMs -= 1;
    gICBMsLeft -= 1;
}

// The records are reused: entry i moves to the end of the active range, the entries
// after it move down by one, and the caller lowers its count.
template <typename Record> static void rotateOut(std::span<Record> list, int64_t i, int64_t count) {
    if (i < 0 || i >= count || count > static_cast<int64_t>(list.size()))
        ktFatal("RemoveObject: entry outside the active part of its pool");
    std::rotate(list.begin() + i, list.begin() + i + 1, list.begin() + count);
}

void Game::RemoveObject(std::span<Missile> list, int64_t i, int64_t count) {
    rotateOut(list, i, count);
}

void Game::RemoveObject(std::span<Burst> list, int64_t i, int64_t count) {
    rotateOut(list, i, count);
}

// --- Trails ---

Game::TrailEnd Game::WalkTrail(const Missile& m, int64_t endMajor, bool black) {
    int64_t a = m.steep ? m.ly : m.lx; // major coordinate
    int64_t b = m.steep ? m.lx : m.ly; // minor coordinate
    int64_t e = m.err;
    constexpr int64_t maxPoints = 4097;
    tb.screen().draw([&](Screen::Bits& bits) {
        for (int64_t points = 0; a != endMajor && points < maxPoints; ++points) {
            const int64_t px = m.steep ? b : a;
            const int64_t py = m.steep ? a : b;
            screenbits::put(bits, screenbits::index(px, py), black);
            if (e > 0) {
                b += m.ystep;
                e += m.inc2;
            } else {
                e += m.inc1;
            }
            a += m.xstep;
        }
    });
    return m.steep ? TrailEnd{b, a, e} : TrailEnd{a, b, e};
}

// Pulls the tail up to about 40 pixels behind the head, never back past the launch
// point, and draws from the new tail to the head.
void Game::AdvanceTrail(Missile& m) {
    int64_t hx = m.x - m.tailx;
    hx = m.tailx > 0 ? std::max(hx, m.x0) : std::min(hx, m.x0);
    hx = std::clamp<int64_t>(hx, 0, 511);
    int64_t hy = m.y - m.taily;
    hy = m.taily > 0 ? std::max(hy, m.y0) : std::min(hy, m.y0);
    hy = std::clamp<int64_t>(hy, 75, 250);
    const TrailEnd tail = WalkTrail(m, m.steep ? hy : hx, true);
    m.lx = tail.x;
    m.ly = tail.y;
    m.err = tail.err;
    WalkTrail(m, m.steep ? m.y : m.x, false);
}

void Game::EraseTrail(Missile& m) { WalkTrail(m, m.steep ? m.y : m.x, true); }

void Game::DrawTargetMark(const Missile& m, Pat pat) {
    QuickDraw& qd = tb.qd;
    qd.penPat(pat);
    qd.moveTo(m.tx - 4, m.ty - 4);
    qd.lineTo(m.tx + 4, m.ty + 4);
    qd.penPat(pat);
    qd.moveTo(m.tx - 4, m.ty + 4);
    qd.lineTo(m.tx + 4, m.ty - 4);
}
