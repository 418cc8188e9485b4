// Monkey.h — a seeded monkey that plays the real main program headless for a long
// stretch of virtual time, and the invariants of the game it checks after every tick.
// The soak test runs it; the scripted-host fuzz target shares its machine and checks.
//
//   const MonkeyReport report = Monkey(7).play(600.0); // ten virtual minutes, seed 7
//   if (!report.failure.empty()) std::cout << report.summary(); // names seed and time
//
// The monkey clicks the buttons (never "Quit") and the playfield, aims at what falls,
// types keys (never "q"), drives the setup, name and score-file dialogs, pauses and
// resumes, and changes the volume. A seed also picks the monkey's manner (how well it
// aims, what score file it finds, whether the disk refuses writes), so every seed is
// one reproducible run: the same seed plays the same game for as long as it is run.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Game.h"
#include "headless/ScriptHost.h"
#include "headless/ScriptedGame.h"
#include "quickdraw/Screen.h"
#include "sound/FTSound.h"
#include "support/Hosts.h"
#include "toolbox/Dialog.h"
#include "toolbox/Toolbox.h"

// Thrown from inside the game to end a run: `why` is empty when the time is up.
struct RunEnd {
    std::string why;
};

// A whole headless machine with the game on it. The host's clock reads `startTime`
// when the toolbox is built, which seeds the game's random numbers. Quitting and a
// script's click on an item the open dialog lacks end the run by throwing RunEnd.
struct GameMachine : ScriptedGame<TickingHost<RefusingHost<>>> {
    explicit GameMachine(double startTime) : ScriptedGame(startTime) {
        host->onQuit = [] { throw RunEnd{"the game quit"}; };
        host->onBadDialogItem = [](int64_t dialog, int64_t item) {
            throw RunEnd{"dialog " + std::to_string(dialog) + " has no item " +
                         std::to_string(item)};
        };
    }
};

// What must hold between any two ticks of the game. It remembers the scores it saw, for
// the rule that a score never falls within a game, and counts the games it saw begin.
class GameInvariants {
public:
    // Empty when everything holds; otherwise what broke.
    std::string check(Game& g) {
        std::string broken;
        const auto require = [&broken](bool holds, const std::string& what) {
            if (!holds && broken.empty()) broken = what;
        };
        const auto shown = [](const char* name, int64_t v) {
            return std::string(name) + "=" + std::to_string(v);
        };
        require(within(g.gICBMs, 0, Game::maxICBMs), shown("gICBMs", g.gICBMs));
        require(within(g.gABMs, 0, Game::maxABMs), shown("gABMs", g.gABMs));
        require(within(g.gBombs, 0, Game::maxBombs), shown("gBombs", g.gBombs));
        require(within(g.gBursts, 0, Game::maxBursts), shown("gBursts", g.gBursts));
        require(g.gICBMsLeft >= g.gICBMs,
                shown("gICBMsLeft", g.gICBMsLeft) + " below " + shown("gICBMs", g.gICBMs));
        require(g.gBombsLeft >= g.gBombs,
                shown("gBombsLeft", g.gBombsLeft) + " below " + shown("gBombs", g.gBombs));
        checkAmmo(g, require);
        checkCities(g, require);
        checkScores(g, require);
        const int64_t duration = g.tb.sound().duration();
        require(duration >= 0, shown("synthesizer duration", duration));
        return broken;
    }

    int64_t gamesBegun() const { return gamesBegun_; }

private:
    static bool within(int64_t v, int64_t lo, int64_t hi) { return lo <= v && v <= hi; }

    template <typename Require> static void checkAmmo(Game& g, Require& require) {
        struct Base {
            const char* name;
            int64_t ammo, shown;
        };
        for (const Base& b : {Base{"left", g.gLeftAmmo, g.gLeftShown},
                              Base{"centre", g.gCenterAmmo, g.gCenterShown},
                              Base{"right", g.gRightAmmo, g.gRightShown}}) {
            const std::string counts = std::string(b.name) +
                                       " base ammo=" + std::to_string(b.ammo) +
                                       " shown=" + std::to_string(b.shown);
            require(within(b.ammo, 0, 10) && within(b.shown, 0, 10), counts);
            require(g.gWaveOn == 0 || b.shown >= b.ammo, counts + " during a wave");
        }
    }

    // Before the first game the counts are not yet set; from then on each player's
    // count is its standing cities plus a reserve, or -1 with none standing once over.
    template <typename Require> void checkCities(Game& g, Require& require) {
        if (g.gInGame != 0) gameSeen_ = true;
        if (!gameSeen_) return;
        struct Player {
            int64_t number, left;
            const Cities& cities;
        };
        for (const Player& p :
             {Player{1, g.gCitiesLeft1, g.gCities1}, Player{2, g.gCitiesLeft2, g.gCities2}}) {
            const auto standing =
                std::ranges::count_if(p.cities, [](const City& c) { return c.alive == 1; });
            const bool counted = p.left >= standing || (p.left == -1 && standing == 0);
            require(counted, "player " + std::to_string(p.number) + " cities left=" +
                                 std::to_string(p.left) + " standing=" + std::to_string(standing));
        }
    }

    // Scores only ever start again from 0 when a game begins: both players at 0 and at
    // the waves their starting levels give.
    template <typename Require> void checkScores(Game& g, Require& require) {
        const bool fresh = g.gScore1 == 0 && g.gScore2 == 0 && g.gWave1 == 2 * g.gStartLevel1 - 1 &&
                           g.gWave2 == 2 * g.gStartLevel2 - 1;
        const bool fell = g.gScore1 < score1_ || g.gScore2 < score2_;
        require(!fell || fresh, "a score fell within a game: " + std::to_string(score1_) + " " +
                                    std::to_string(score2_) + " to " + std::to_string(g.gScore1) +
                                    " " + std::to_string(g.gScore2));
        if ((fell && fresh) || (g.gInGame != 0 && !inGame_)) ++gamesBegun_;
        inGame_ = g.gInGame != 0;
        score1_ = g.gScore1;
        score2_ = g.gScore2;
    }

    bool gameSeen_ = false;
    bool inGame_ = false;
    int64_t score1_ = 0, score2_ = 0;
    int64_t gamesBegun_ = 0;
};

// The few facts a run reports: how far it got and what it went through.
struct MonkeyReport {
    uint64_t seed = 0;
    double seconds = 0; // virtual time played
    std::string failure;
    int64_t ticks = 0, games = 0, waves = 0, highestWave = 0, bestScore = 0;
    int64_t pauses = 0, planes = 0, bombWaves = 0;
    std::map<int64_t, int64_t> dialogsOpened; // by dialog number

    std::string summary() const {
        std::string s =
            "seed=" + std::to_string(seed) + " t=" + std::to_string(seconds) +
            " ticks=" + std::to_string(ticks) + " games=" + std::to_string(games) +
            " waves=" + std::to_string(waves) + " highestWave=" + std::to_string(highestWave) +
            " bestScore=" + std::to_string(bestScore) + " pauses=" + std::to_string(pauses) +
            " planes=" + std::to_string(planes) + " bombWaves=" + std::to_string(bombWaves);
        for (const auto& [id, count] : dialogsOpened)
            s += " dialog" + std::to_string(id) + "=" + std::to_string(count);
        if (!failure.empty()) s += " FAILED: " + failure;
        return s;
    }
};

class Monkey {
public:
    explicit Monkey(uint64_t seed)
        : seed_(seed), random_(seed), aimEvery_(pick({3, 6, 12, 0})),
          disk_(static_cast<Disk>(below(4))), refusesWrites_(below(4) == 0), restless_(oneIn(2)),
          machine_(static_cast<double>(below(36000)) / 60.0) {}

    // Plays from power-on for `seconds` of virtual time, or until an invariant breaks.
    // A heartbeat, if given, counts the ticks as they pass, for a watchdog to read.
    MonkeyReport play(double seconds, std::atomic<int64_t>* heartbeat = nullptr) {
        heartbeat_ = heartbeat;
        const double start = machine_.host->time();
        end_ = start + seconds;
        report_.seed = seed_;
        prepareDisk();
        machine_.host->onTick = [this] { tick(); };
        try {
            machine_.game.run();
        } catch (const RunEnd& stop) {
            report_.failure = stop.why;
        }
        report_.seconds = machine_.host->time() - start;
        report_.games = invariants_.gamesBegun();
        return report_;
    }

    // The machine as the last run left it.
    const GameMachine& machine() const { return machine_; }

private:
    enum class Disk { empty, table, shortFile, noise };

    // splitmix64: small, and the same numbers on every machine.
    uint64_t next() {
        random_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = random_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int64_t below(int64_t n) { return static_cast<int64_t>(next() % static_cast<uint64_t>(n)); }
    bool oneIn(int64_t n) { return below(n) == 0; }
    int64_t pick(std::initializer_list<int64_t> choices) {
        return *(choices.begin() + below(static_cast<int64_t>(choices.size())));
    }
    Point anywhere(int64_t top, int64_t bottom) {
        const int64_t h = below(512);
        return Point(h, top + below(bottom - top));
    }

    // What the score file holds at power-on.
    void prepareDisk() {
        if (refusesWrites_) machine_.host->refuseWrite = [this] { return oneIn(2); };
        std::vector<uint8_t> bytes;
        switch (disk_) {
        case Disk::empty:
            return;
        case Disk::table:
            for (int64_t k = 0; k < 10; ++k) {
                const auto score = static_cast<uint32_t>(below(40000));
                for (int shift = 24; shift >= 0; shift -= 8)
                    bytes.push_back(static_cast<uint8_t>(score >> shift));
                for (int64_t c = 0; c < 22; ++c)
                    bytes.push_back(c < 6 ? static_cast<uint8_t>(33 + below(222)) : 0);
            }
            break;
        case Disk::shortFile:
            bytes.resize(static_cast<size_t>(below(260)), 'x');
            break;
        case Disk::noise:
            for (int64_t n = below(400); n > 0; --n)
                bytes.push_back(static_cast<uint8_t>(below(256)));
            break;
        }
        machine_.host->files["KTscores"] = bytes;
    }

    void tick() {
        Game& g = machine_.game;
        ++report_.ticks;
        if (heartbeat_ != nullptr) heartbeat_->fetch_add(1, std::memory_order_relaxed);
        const std::string broken = invariants_.check(g);
        if (!broken.empty())
            throw RunEnd{"t=" + std::to_string(machine_.host->time()) + " " + broken};
        if (machine_.host->time() >= end_) throw RunEnd{};
        observe(g);
        act(g);
    }

    void observe(Game& g) {
        const std::shared_ptr<Dialog> dialog = machine_.host->dialog();
        const int64_t dialogID = dialog ? dialog->id() : 0;
        if (dialogID != 0 && dialogID != lastDialog_) ++report_.dialogsOpened[dialogID];
        lastDialog_ = dialogID;
        if (g.gWaveOn != 0 && !waveOn_) {
            ++report_.waves;
            if (g.gBombsLeft > 0) ++report_.bombWaves;
        }
        if (g.gPlaneV != 0 && !planeFlying_) ++report_.planes;
        waveOn_ = g.gWaveOn != 0;
        planeFlying_ = g.gPlaneV != 0;
        if (g.gInGame != 0)
            report_.highestWave = std::max({report_.highestWave, g.gWave1, g.gWave2});
        report_.bestScore = std::max({report_.bestScore, g.gScore1, g.gScore2});
    }

    void act(Game& g) {
        if (g.gQuitButton == nullptr) return; // the main program has not made its buttons yet
        if (lastDialog_ != 0) {
            if (oneIn(15)) driveDialog(lastDialog_);
        } else if (g.gClockRunning == 0) {
            if (oneIn(60)) press(resumeKey());
        } else {
            play(g);
        }
    }

    void play(Game& g) {
        if (g.gWaveOn != 0) {
            if (aimEvery_ != 0 && report_.ticks % aimEvery_ == 0) aim(g);
            if (oneIn(40)) click(anywhere(0, 317));
        }
        if (g.gInGame == 0 && oneIn(200)) click(button(pick({0, 2, 2, 3})));
        if (oneIn(restless_ ? 1500 : 20000)) click(button(below(5)));
        if (oneIn(restless_ ? 700 : 5000)) press(commandKey());
        if (oneIn(20)) at(ScriptHost::moveMouse(anywhere(0, 342)));
        if (oneIn(3000)) click(awayFromQuit(anywhere(0, 342)));
    }

    // A point on the Quit button moves to the strip's left end, which no button covers.
    Point awayFromQuit(Point p) {
        const Toolbox::Control& quit = *machine_.game.gQuitButton;
        const Rect onScreen = quit.rect.offsetBy(machine_.tb.windowPort.origin);
        return onScreen.contains(p) ? Point(5, p.v) : p;
    }

    // Fires at an ICBM, a bomb or the plane, a little ahead of where it is.
    void aim(Game& g) {
        std::vector<Point> targets;
        for (int64_t i = 0; i < g.gICBMs; ++i) targets.push_back(ahead(g.gICBM[i]));
        for (int64_t i = 0; i < g.gBombs; ++i)
            targets.push_back(Point(g.gBomb[i].x, g.gBomb[i].y + 8));
        if (g.gPlaneV != 0) targets.push_back(Point(g.gPlaneX + g.gPlaneV / 20, g.gPlaneY));
        if (targets.empty()) return;
        click(targets[static_cast<size_t>(below(static_cast<int64_t>(targets.size())))]);
    }

    static Point ahead(const Missile& m) {
        const double perTick = m.dist == 0 ? 0.0 : double(m.speed) / double(m.dist);
        const double flight = std::hypot(double(m.x - 250), double(m.y - 300)) / 5.0 + 20.0;
        const double vy = perTick * flight;
        const double vx = m.dy == 0 ? 0.0 : vy * double(m.dx) / double(m.dy);
        const int64_t v = std::min<int64_t>(m.y + static_cast<int64_t>(vy), 316);
        return Point(m.x + static_cast<int64_t>(vx), v);
    }

    // Buttons 0-4: Setup, Reset, 1 Player, 2 Player, End Game. Never Quit.
    Point button(int64_t n) {
        Game& g = machine_.game;
        const std::array<Toolbox::Control*, 5> buttons = {
            g.gSetupButton, g.gResetButton, g.g1PlayerButton, g.g2PlayerButton, g.gEndButton};
        return machine_.centreOf(*buttons[static_cast<size_t>(n)]);
    }

    std::string commandKey() {
        static const std::vector<std::string> keys = {
            "0", "1", "2", "3", "4", "5",  "6",    "7",      " ",    "s", "S",
            "r", "R", "e", "E", "x", "\r", "\x08", "\u00E9", "\r\n", "?", "Z"};
        const std::string& k = keys[static_cast<size_t>(below(static_cast<int64_t>(keys.size())))];
        if (k == " ") ++report_.pauses;
        return k;
    }
    std::string resumeKey() { return pick({0, 1}) == 0 ? " " : commandKey(); }

    void driveDialog(int64_t id) {
        switch (id) {
        case 300:
            if (oneIn(3)) return press("\r");
            return clickItem(id, pick({1, 2, 2, 3}));
        case 301:
            if (oneIn(2)) return at(ScriptHost::typeText(someName()));
            if (oneIn(3)) return clickItem(id, pick({2, 3}));
            return oneIn(2) ? press(pick({0, 1}) == 0 ? "\r" : "\x03") : clickItem(id, 1);
        default: {
            const int64_t items = static_cast<int64_t>(machine_.tb.ditl(id).size());
            return clickItem(id, oneIn(6) ? 1 : 2 + below(items - 1));
        }
        }
    }

    std::string someName() {
        // No Return or Enter: they would end the dialog with the rest of the name still
        // queued for the game.
        static const std::vector<std::string> pieces = {
            "A", "z", "K", " ", "9", "\x08", "\u00E9", "\u00A9", "\u2122", "\r\n"};
        std::string name;
        for (int64_t n = 1 + below(25); n > 0; --n)
            name += pieces[static_cast<size_t>(below(static_cast<int64_t>(pieces.size())))];
        return name;
    }

    // Clicks a dialog item only if that dialog is still open when the click falls due,
    // so that a click never waits in the script for a dialog that has gone.
    void clickItem(int64_t id, int64_t item) {
        at(ScriptHost::call([id, item](ScriptHost& host) {
            const std::shared_ptr<Dialog> d = host.dialog();
            if (d && d->id() == id) host.at(host.time(), ScriptHost::dialogItem(item));
        }));
    }

    void click(Point p) { at(ScriptHost::click(p)); }
    void press(const std::string& key) { at(ScriptHost::key(key)); }
    void at(ScriptHost::Action action) {
        machine_.host->at(machine_.host->time(), std::move(action));
    }

    const uint64_t seed_;
    uint64_t random_;
    const int64_t aimEvery_; // ticks between aimed shots; 0 never aims
    const Disk disk_;
    const bool refusesWrites_; // the disk refuses about one write in two
    const bool restless_;      // presses buttons and keys often, breaking games off
    GameMachine machine_;
    GameInvariants invariants_;
    MonkeyReport report_;
    double end_ = 0;
    std::atomic<int64_t>* heartbeat_ = nullptr;
    int64_t lastDialog_ = 0;
    bool waveOn_ = false;
    bool planeFlying_ = false;
};
