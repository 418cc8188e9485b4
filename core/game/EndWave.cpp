// EndWave.cpp — the end of a wave: the bonus count on the screen (interceptors flying
// into a row at 5 points each, cities moved into a second row at 100 points each, both
// times the wave's multiplier, each with a rising beep, then "Bonus City" when the
// score reached the next mark), and the settling of the player's cities and turn.
#include <algorithm>
#include <string>

#include "game/Fixed16.h"
#include "game/Game.h"
#include "game/Music.h"

namespace {

constexpr Rect interceptorRow = Rect(0, 132, 255, 162);
constexpr Rect interceptorBonus = Rect(206, 132, 255, 162);
constexpr Rect cityRow = Rect(0, 164, 255, 197);
constexpr Rect cityBonus = Rect(206, 164, 255, 197);
constexpr Rect gameOverArea = Rect(0, 75, 511, 250);

constexpr int64_t flightTicks = 30;      // an interceptor's flight into the row
constexpr int64_t startInterval = 5;     // ticks between two interceptors' starts
constexpr int64_t rowY = 138;            // where the interceptors land
constexpr int64_t bonusCityStep = 10000; // points per bonus city
constexpr int64_t maxWave = 14;

// All four voices on note p for 3 ticks.
std::array<TuneRow, 2> bonusBeep(int64_t p) {
    const int64_t note = p % 256;
    return {{{3, note, note, note, note}, endRow}};
}

} // namespace

// Interceptor m leaves (250, 234) 5m ticks into the count and reaches (256 + 8m, 138)
// 30 ticks later.
Point Game::CountFlightPoint(int64_t m, int64_t tau) {
    const int64_t flown = std::clamp<int64_t>(tau - startInterval * m, 0, flightTicks);
    return Point(250 + MulDiv(8 * m + 6, flown, flightTicks),
                 234 + MulDiv(flown, -96, flightTicks));
}

void Game::XorCountInterceptor(int64_t m, int64_t tau) {
    const Point at = CountFlightPoint(m, tau);
    XorImage(bm16, *gMissileImage, at.h, at.v);
}

// The count takes interceptors off the left base first, then the centre, then the right.
void Game::TakeShownInterceptor() {
    if (gLeftShown != 0) {
        gLeftShown -= 1;
        UseAmmo(gLeftShown, 40);
    } else if (gCenterShown != 0) {
        gCenterShown -= 1;
        UseAmmo(gCenterShown, 250);
    } else {
        gRightShown -= 1;
        UseAmmo(gRightShown, 460);
    }
}

void Game::Beep(int64_t& p) {
    p += 1;
    StartTune(bonusBeep(p));
}

// Flies the n interceptors still shown into the row, one beep and one bonus value each;
// false when a start request broke the count off.
bool Game::CountInterceptors(int64_t n, int64_t& p) {
    const int64_t start = gClock;
    int64_t previous = 0;
    int64_t started = 0;
    int64_t arrived = 0;
    while (arrived < n) {
        DoEvents();
        const int64_t tau = gClock - start;
        const int64_t last = std::min<int64_t>(n - 1, asSigned16(heldTicks(tau)) / startInterval);
        for (int64_t k = started; k <= last; ++k) {
            XorCountInterceptor(k, previous);
            TakeShownInterceptor();
        }
        started = last + 1;
        const int64_t flying = arrived;
        for (int64_t m = flying; m <= last; ++m) {
            const bool wasInRow = CountFlightPoint(m, previous).v == rowY;
            XorCountInterceptor(m, previous);
            XorCountInterceptor(m, tau);
            if (CountFlightPoint(m, tau).v == rowY && !wasInRow) {
                arrived += 1;
                Beep(p);
                tb.qd.fillRect(interceptorBonus, Pat::black);
                DrawStringAt(std::to_string(gMultiplier * arrived * 5), 206, 148);
            }
            if (gAbort != 0) return false;
        }
        previous = tau;
    }
    return true;
}

// Moves the standing cities one by one into the second row; returns how many, or -1
// when a start request broke the count off.
int64_t Game::CountCities(int64_t& p) {
    tb.qd.fillRect(cityRow, Pat::black);
    int64_t x = 256;
    int64_t counted = 0;
    for (const City& city : gCities()) {
        if (city.alive != 1) continue;
        counted += 1;
        Beep(p);
        tb.qd.fillRect(cityBonus, Pat::black);
        EraseImage(bm32, *gImage[22], city.left, 250);
        DrawImage(bm32, *gImage[22], x, 164);
        x += 32;
        DrawStringAt(std::to_string(counted * gMultiplier * 100), 206, 186);
        WaitTune();
        WaitClock(20);
        if (gAbort != 0) return -1;
    }
    return counted;
}

// "Bonus City" and the title's letters and word.
void Game::AnnounceBonusCity() {
    DrawCentred("Bonus City", 217);
    WaitClock(30);
    if (gAbort != 0) return;
    for (const std::span<const TuneRow> letter : {std::span<const TuneRow>(Music::tuneLetter1),
                                                  std::span<const TuneRow>(Music::tuneLetter2),
                                                  std::span<const TuneRow>(Music::tuneLetter3)}) {
        StartTune(letter);
        WaitTune();
        if (gAbort != 0) return;
    }
    StartTune(Music::tuneWord);
    WaitTune();
    WaitClock(230);
}

void Game::CountBonus() {
    const int64_t n = gLeftShown + gCenterShown + gRightShown;
    tb.qd.fillRect(interceptorRow, Pat::black);
    tb.qd.textSize(12);
    int64_t p = 30; // the beeps' note, one higher for each
    if (n > 0 && !CountInterceptors(n, p)) return;
    gScore() += n * gMultiplier * 5;
    DrawScores();
    if (n > 0) WaitClock(120);
    if (gAbort != 0) return;

    const int64_t cities = CountCities(p);
    if (cities < 0) return;
    int64_t closingWait = 60;
    if (cities > 0) {
        gScore() += cities * 100 * gMultiplier;
        DrawScores();
        closingWait = 300;
    }
    if (gScore() >= gBonusAt() + bonusCityStep) {
        AnnounceBonusCity();
        return;
    }
    WaitClock(closingWait);
}

void Game::EndWave() {
    Cities& cities = gCities();
    int64_t standing =
        std::count_if(cities.begin(), cities.end(), [](const City& c) { return c.alive == 1; });
    while (gScore() >= gBonusAt() + bonusCityStep) {
        gCitiesLeft() += 1;
        gBonusAt() += bonusCityStep;
    }
    if (gCitiesLeft() == 0) {
        tb.qd.textSize(18);
        tb.qd.fillRect(gameOverArea, Pat::black);
        DrawCentred("Player " + std::to_string(gPlayer), 142);
        DrawCentred("GAME OVER", 164);
        gCitiesLeft() = -1; // shown once per player
        WaitClock(60);
    }
    // Cities in reserve take the places of destroyed ones, chosen at random.
    while (standing < 6 && standing < gCitiesLeft()) {
        const int64_t k = Rand(6);
        if (cities[static_cast<size_t>(k)].alive == 0) {
            cities[static_cast<size_t>(k)].alive = 1;
            standing += 1;
        }
    }
    gWave() = std::min(gWave() + 1, maxWave);
    if (gTwoPlayers != 0) {
        const int64_t q = gPlayer == 1 ? 1 : 0;
        gPlayer = q + 1;
        pScore = pBonusAt = pCitiesLeft = pWave = pCities = q;
    }
}
