// WholeWaveTest.cpp — one whole wave played headless from the main program: the script
// passes the notice, presses "1 Player" and shoots at the falling ICBMs until the wave
// ends by itself, checking the game's invariants every tick and leaving pictures of a
// few moments in game-pictures/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/GameWorld.h"

namespace {

constexpr double tick = 1.0 / 60.0;
constexpr int64_t stripTop = 317;

// The player's side of the test: every few ticks it aims at the lowest ICBM that no
// interceptor or explosion is already waiting for (or the lowest smart bomb), a little
// ahead of it. It lets them
// fall half-way first, so that trails grow long and some may get through.
class Gunner {
public:
    explicit Gunner(GameWorld& w) : w_(w) {}

    void aim() {
        Game& g = w_.game;
        const Missile* lowest = nullptr;
        Point aimAt;
        const auto consider = [&](const Missile& m) {
            const Point p = ahead(m);
            if (m.y < waitUntilBelow || covered(p)) return;
            if (lowest == nullptr || m.y > lowest->y) {
                lowest = &m;
                aimAt = p;
            }
        };
        for (int64_t i = 0; i < g.gICBMs; ++i) consider(g.gICBM[i]);
        for (int64_t i = 0; i < g.gBombs; ++i) consider(g.gBomb[i]);
        if (lowest == nullptr) return;
        w_.host->at(w_.host->time(), ScriptHost::click(aimAt));
        aimed_.push_back(Aim{aimAt, g.gClock});
    }

private:
    static constexpr int64_t waitUntilBelow = 150;
    struct Aim {
        Point at;
        int64_t when;
    };

    // Where the ICBM will be when an interceptor (5 pixels a tick) has reached it and its
    // explosion has grown for a second.
    Point ahead(const Missile& m) const {
        const double perTick = m.dist == 0 ? 0.0 : double(m.speed) / double(m.dist);
        const double flight = std::hypot(double(m.x - 250), double(m.y - 250)) / 5.0 + 60.0;
        const double vy = perTick * flight;
        const double vx = m.dy == 0 ? 0.0 : vy * double(m.dx) / double(m.dy);
        const int64_t v = std::clamp<int64_t>(m.y + int64_t(vy), 75, 234);
        const int64_t h = std::clamp<int64_t>(m.x + int64_t(vx), 16, 496);
        return Point(h, v);
    }

    bool covered(Point p) const {
        const Game& g = w_.game;
        for (const Aim& a : aimed_)
            if (g.gClock - a.when < 300 && std::abs(a.at.h - p.h) < 14 &&
                std::abs(a.at.v - p.v) < 14)
                return true;
        return false;
    }

    GameWorld& w_;
    std::vector<Aim> aimed_;
};

struct WaveWatch {
    bool waveSeen = false;
    bool over = false;
    int64_t checks = 0;
    int64_t mostICBMs = 0, mostBursts = 0, mostABMs = 0, mostBombs = 0;
    int64_t scoreAtEnd = 0;
    std::vector<uint8_t> strip; // the button strip as the wave dimmed it
    std::vector<std::string> pictures;
    std::string prefix; // of the pictures' names
};

std::vector<uint8_t> stripBytes(const Screen& screen) {
    const Screen::Snapshot s = screen.snapshot();
    return std::vector<uint8_t>(s.bytes.begin() + stripTop * Screen::rowBytes, s.bytes.end());
}

void checkInvariants(GameWorld& w, WaveWatch& watch) {
    Game& g = w.game;
    ++watch.checks;
    ASSERT_GE(g.gICBMs, 0);
    ASSERT_LE(g.gICBMs, Game::maxICBMs);
    ASSERT_GE(g.gABMs, 0);
    ASSERT_LE(g.gABMs, Game::maxABMs);
    ASSERT_GE(g.gBombs, 0);
    ASSERT_LE(g.gBombs, Game::maxBombs);
    ASSERT_GE(g.gBursts, 0);
    ASSERT_LE(g.gBursts, Game::maxBursts);
    ASSERT_GE(g.gICBMsLeft, g.gICBMs);
    if (g.gWaveOn == 0) return;
    ASSERT_GE(g.gMultiplier, 1);
    ASSERT_EQ(g.gScore() % (25 * g.gMultiplier), 0) << "score " << g.gScore();
    for (const Toolbox::Control* b : {g.gSetupButton, g.gResetButton, g.g1PlayerButton,
                                      g.g2PlayerButton, g.gEndButton, g.gQuitButton})
        ASSERT_EQ(b->hilite, 255) << b->title;
    EXPECT_EQ(w.tb.crsrPin(), Rect(16, 75, 496, 234));
    // The wave draws only on the playfield: the strip stays as it was dimmed.
    if (watch.strip.empty()) watch.strip = stripBytes(w.screen);
    ASSERT_EQ(stripBytes(w.screen), watch.strip);
}

int64_t largestFrame(const Game& g) {
    int64_t largest = -1;
    for (int64_t i = 0; i < g.gBursts; ++i) largest = std::max(largest, g.gBurst[i].frame);
    return largest;
}

void picture(GameWorld& w, WaveWatch& watch, const std::string& moment) {
    const std::string name = watch.prefix + moment;
    if (std::find(watch.pictures.begin(), watch.pictures.end(), name) != watch.pictures.end())
        return;
    watch.pictures.push_back(name);
    w.writePicture(name);
}

// One look at the game per tick, scheduled anew each time so the script stays short.
void watchEveryTick(GameWorld& w, WaveWatch& watch, Gunner& gunner, double at) {
    w.host->at(at, ScriptHost::call([&w, &watch, &gunner](ScriptHost& host) {
                   Game& g = w.game;
                   checkInvariants(w, watch);
                   if (::testing::Test::HasFatalFailure()) throw GameStop{"invariant broken"};
                   if (g.gWaveOn != 0) {
                       watch.waveSeen = true;
                       watch.mostICBMs = std::max(watch.mostICBMs, g.gICBMs);
                       watch.mostBursts = std::max(watch.mostBursts, g.gBursts);
                       watch.mostABMs = std::max(watch.mostABMs, g.gABMs);
                       watch.mostBombs = std::max(watch.mostBombs, g.gBombs);
                       if (g.gClock % 6 == 0) gunner.aim();
                       if (g.gICBMs >= 3) picture(w, watch, "icbms-falling");
                       if (g.gABMs >= 2 && g.gABM[0].t >= 20)
                           picture(w, watch, "interceptors-climbing");
                       if (g.gBursts >= 2 && largestFrame(g) >= 8) picture(w, watch, "explosions");
                       if (g.gPlaneV != 0) picture(w, watch, "plane");
                       if (g.gBombs >= 1 && g.gBomb[0].y >= 120) picture(w, watch, "smart-bomb");
                   } else if (watch.waveSeen) {
                       watch.over = true;
                       watch.scoreAtEnd = g.gScore();
                       picture(w, watch, "over");
                       throw GameStop{"wave over"};
                   }
                   watchEveryTick(w, watch, gunner, host.time() + tick);
               }));
}

TEST(WholeWave, PlaysFromTheMainProgramToTheWavesEnd) {
    struct Case {
        int64_t startLevel, wave, multiplier, bombs;
    };
    const Case cases[] = {{1, 1, 1, 0}, {3, 5, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        GameWorld w;
        Game& g = w.game;
        g.gTitle = "KIV TESMAROK 1.0";
        g.gScoresName = "KTscores";
        WaveWatch watch;
        watch.prefix = "wave" + std::to_string(c.wave) + "-";
        Gunner gunner(w);
        w.host->at(0.5, ScriptHost::click(Point(256, 150))); // past the notice
        w.host->at(2.0, ScriptHost::call([&](ScriptHost&) { g.gStartLevel1 = c.startLevel; }));
        w.host->at(3.0, ScriptHost::call([&](ScriptHost& host) {
                       host.at(host.time(), ScriptHost::click(w.centreOf(*g.g1PlayerButton)));
                   }));
        watchEveryTick(w, watch, gunner, 3.0);

        EXPECT_EQ(w.runMain(400.0), "wave over");
        EXPECT_TRUE(watch.over);
        EXPECT_GT(watch.checks, 600);
        EXPECT_EQ(g.gTwoPlayers, 0);
        EXPECT_EQ(g.gWave(), c.wave);
        EXPECT_EQ(g.gMultiplier, c.multiplier);
        EXPECT_LE(watch.mostBombs, c.bombs);
        EXPECT_EQ(watch.mostBombs > 0, c.bombs > 0);
        // The wave ended by itself: nothing left to come or in flight.
        EXPECT_EQ(g.gAbort, 0);
        EXPECT_EQ(g.gICBMsLeft, 0);
        EXPECT_EQ(g.gICBMs, 0);
        EXPECT_EQ(g.gBombsLeft, 0);
        EXPECT_EQ(g.gABMs, 0);
        EXPECT_EQ(g.gBursts, 0);
        EXPECT_EQ(g.gPlaneV, 0);
        // The gunner hit something and spent interceptors.
        EXPECT_GT(watch.scoreAtEnd, 0);
        EXPECT_GE(watch.mostICBMs, 3);
        EXPECT_GE(watch.mostBursts, 2);
        EXPECT_LT(g.gLeftAmmo + g.gCenterAmmo + g.gRightAmmo, 30);
        EXPECT_EQ(w.tb.crsrPin(), Rect(0, 0, 511, 341));
        for (const Toolbox::Control* b : {g.gSetupButton, g.gQuitButton}) EXPECT_EQ(b->hilite, 0);
    }
}

} // namespace
