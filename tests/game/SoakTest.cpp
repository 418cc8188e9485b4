// SoakTest.cpp — the soak: the monkey (support/Monkey.h) plays the whole game from
// power-on under many seeds, checking the game's invariants after every tick.
//
// Soak.EightSeeds is the CI soak: seeds 1-8, ten virtual minutes each, side by side on
// the machine's cores (label "soak": `ctest -L soak` runs it alone). Soak.Hours is the
// long run behind `./kt soak HOURS [SEED]`: it runs only when KT_SOAK_HOURS is set, then
// plays seeds of half an hour from seed 100 on until that many virtual hours are done
// (or the one seed KT_SOAK_SEED for all of them), printing a line per seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Monkey.h"

namespace {

// How a failing seed is played again: the same seed, as long as it ran.
std::string replayHint(const MonkeyReport& r) {
    char hours[32];
    std::snprintf(hours, sizeof hours, "%.2f", std::ceil(r.seconds / 36.0) / 100.0);
    return "replay: ./kt soak " + std::string(hours) + " " + std::to_string(r.seed);
}

int64_t coreCount() { return std::max<int64_t>(2, std::thread::hardware_concurrency()); }

struct Job {
    uint64_t seed;
    double seconds;
};

// What one worker is playing, for the watchdog: the seed and the ticks so far.
struct Worker {
    std::atomic<uint64_t> seed = 0;
    std::atomic<int64_t> ticks = 0;
    std::atomic<bool> busy = false;
};

// A game that stops calling idle() (a loop that never waits) stops its ticks; the
// watchdog names the seed and ends the process, since the loop cannot be unwound.
class Watchdog {
public:
    explicit Watchdog(std::vector<Worker>& workers)
        : workers_(workers), thread_([this] { watch(); }) {}
    ~Watchdog() {
        stop_ = true;
        thread_.join();
    }

private:
    static constexpr auto patience = std::chrono::seconds(120);

    void watch() {
        std::vector<int64_t> seen(workers_.size(), -1);
        std::vector<std::chrono::steady_clock::time_point> since(workers_.size(),
                                                                 std::chrono::steady_clock::now());
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const auto now = std::chrono::steady_clock::now();
            for (size_t w = 0; w < workers_.size(); ++w) {
                const int64_t ticks = workers_[w].ticks;
                if (ticks != seen[w] || !workers_[w].busy) {
                    seen[w] = ticks;
                    since[w] = now;
                } else if (now - since[w] > patience) {
                    std::printf("soak: HUNG seed=%llu: no tick for %lld s of wall time after tick "
                                "%lld; replay: ./kt soak 0.5 %llu\n",
                                static_cast<unsigned long long>(workers_[w].seed.load()),
                                static_cast<long long>(patience.count()),
                                static_cast<long long>(ticks),
                                static_cast<unsigned long long>(workers_[w].seed.load()));
                    std::fflush(stdout);
                    std::abort();
                }
            }
        }
    }

    std::vector<Worker>& workers_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// Plays each job on `workers` threads; `done` hears of every finished run, one at a time.
void playAll(const std::vector<Job>& jobs, int64_t workers,
             const std::function<void(const MonkeyReport&)>& done) {
    std::atomic<size_t> nextJob = 0;
    std::mutex reporting;
    std::vector<Worker> slots(static_cast<size_t>(workers));
    const Watchdog watchdog(slots);
    std::vector<std::thread> threads;
    for (Worker& slot : slots)
        threads.emplace_back([&, worker = &slot] {
            for (size_t j = nextJob++; j < jobs.size(); j = nextJob++) {
                worker->seed = jobs[j].seed;
                worker->busy = true;
                const MonkeyReport report =
                    Monkey(jobs[j].seed).play(jobs[j].seconds, &worker->ticks);
                worker->busy = false;
                const std::lock_guard<std::mutex> hold(reporting);
                done(report);
            }
        });
    for (std::thread& t : threads) t.join();
}

// The checker itself: each rule, broken on purpose in a game just begun, is named.
TEST(Soak, InvariantsNameWhatBroke) {
    struct Case {
        const char* expected; // the start of the report
        std::function<void(Game&)> breakIt;
    };
    const Case cases[] = {
        {"gICBMs=16", [](Game& g) { g.gICBMs = g.gICBMsLeft = 16; }},
        {"gABMs=-1", [](Game& g) { g.gABMs = -1; }},
        {"gBombs=6", [](Game& g) { g.gBombs = g.gBombsLeft = 6; }},
        {"gBursts=61", [](Game& g) { g.gBursts = 61; }},
        {"gICBMsLeft=2 below gICBMs=3", [](Game& g) { g.gICBMs = 3, g.gICBMsLeft = 2; }},
        {"gBombsLeft=0 below gBombs=1", [](Game& g) { g.gBombs = 1, g.gBombsLeft = 0; }},
        {"centre base ammo=11", [](Game& g) { g.gCenterAmmo = g.gCenterShown = 11; }},
        {"left base ammo=5 shown=4 during a wave",
         [](Game& g) { g.gWaveOn = 1, g.gLeftAmmo = 5, g.gLeftShown = 4; }},
        {"player 1 cities left=5 standing=6", [](Game& g) { g.gCitiesLeft1 = 5; }},
        {"player 2 cities left=-1 standing=6", [](Game& g) { g.gCitiesLeft2 = -1; }},
        {"a score fell within a game: 500 0 to 400 0", [](Game& g) { g.gScore1 = 400; }},
        {"synthesizer duration=-1", [](Game& g) { g.tb.sound().setDuration(-1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        GameMachine m(0.0);
        Game& g = m.game;
        g.gInGame = 1;
        g.gCitiesLeft1 = g.gCitiesLeft2 = 6;
        g.gScore1 = 500;
        GameInvariants invariants;
        ASSERT_EQ(invariants.check(g), "");
        c.breakIt(g);
        EXPECT_TRUE(invariants.check(g).starts_with(c.expected)) << invariants.check(g);
    }
}

TEST(Soak, ScoresStartAgainOnlyWithAGame) {
    GameMachine m(0.0);
    Game& g = m.game;
    g.gStartLevel1 = 2, g.gStartLevel2 = 1;
    g.gScore1 = 12000, g.gScore2 = 300, g.gWave1 = 6, g.gWave2 = 2;
    GameInvariants invariants;
    ASSERT_EQ(invariants.check(g), "");
    g.gScore1 = 0, g.gScore2 = 0, g.gWave1 = 3, g.gWave2 = 1; // what NewGame and PlayGame set
    g.gInGame = 1, g.gCitiesLeft1 = g.gCitiesLeft2 = 6;
    EXPECT_EQ(invariants.check(g), "");
    EXPECT_EQ(invariants.gamesBegun(), 1);
}

TEST(Soak, EightSeeds) {
    std::vector<Job> jobs;
    for (uint64_t seed = 1; seed <= 8; ++seed) jobs.push_back(Job{seed, 600.0});
    std::vector<MonkeyReport> reports;
    playAll(jobs, coreCount(), [&](const MonkeyReport& r) { reports.push_back(r); });

    int64_t waves = 0, games = 0, names = 0, setups = 0;
    for (const MonkeyReport& r : reports) {
        std::printf("soak: %s\n", r.summary().c_str());
        EXPECT_EQ(r.failure, "") << "seed " << r.seed << "; " << replayHint(r);
        EXPECT_GE(r.seconds, 600.0) << "seed " << r.seed;
        waves += r.waves;
        games += r.games;
        names += r.dialogsOpened.contains(301) ? r.dialogsOpened.at(301) : 0;
        setups += r.dialogsOpened.contains(302) ? r.dialogsOpened.at(302) : 0;
    }
    // The monkey does get into the game: many games and waves, the dialogs driven.
    EXPECT_GE(games, 8);
    EXPECT_GE(waves, 40);
    EXPECT_GE(setups, 8);
    EXPECT_GE(names, 1);
}

// What a replay of a seed must give again: the report, the game's counts and clock, the
// toolbox's random seed, the host's clock and the score file; and every pixel.
struct FinalState {
    std::string counts;
    Screen::Bits pixels{};

    explicit FinalState(const Monkey& monkey, const MonkeyReport& report) {
        const GameMachine& m = monkey.machine();
        const Game& g = m.game;
        counts = report.summary();
        for (const int64_t v :
             {g.gClock, g.gInGame, g.gPlayer, g.gWave1, g.gWave2, g.gScore1, g.gScore2,
              g.gCitiesLeft1, g.gCitiesLeft2, g.gICBMs, g.gICBMsLeft, g.gBombs, g.gBursts, g.gABMs,
              g.gLeftAmmo, g.gCenterAmmo, g.gRightAmmo, static_cast<int64_t>(m.tb.randSeed)})
            add(std::to_string(v));
        add(std::to_string(m.host->time()));
        if (const auto file = m.host->files.find("KTscores"); file != m.host->files.end())
            for (const uint8_t byte : file->second) add(std::to_string(byte));
        m.screen.snapshot(pixels);
    }

private:
    // Appended, never prefixed: GCC 12 at -O2 and above warns falsely (-Wrestrict) on
    // the insert that `" " + std::to_string(v)` makes.
    void add(const std::string& word) {
        counts += ' ';
        counts += word;
    }
};

// The soak's replay hint relies on this: one seed, played twice in one process, plays
// the same game to the same last tick and pixel; another seed plays another.
TEST(Soak, ASeedPlaysTheSameGameAgain) {
    constexpr double seconds = 300.0;
    Monkey first(5), again(5), other(6);
    const MonkeyReport played = first.play(seconds);
    ASSERT_EQ(played.failure, "");
    ASSERT_GE(played.waves, 1) << played.summary(); // a game was under way
    const FinalState state(first, played);
    const FinalState replayed(again, again.play(seconds));
    EXPECT_EQ(replayed.counts, state.counts);
    EXPECT_TRUE(replayed.pixels == state.pixels) << "the last screens differ";
    const FinalState another(other, other.play(seconds));
    EXPECT_NE(another.counts, state.counts);
}

std::string clockText(std::chrono::steady_clock::duration d) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

TEST(Soak, Hours) {
    const char* hoursText = std::getenv("KT_SOAK_HOURS");
    if (hoursText == nullptr) GTEST_SKIP() << "a long run: ./kt soak HOURS [SEED]";
    const double total = std::atof(hoursText) * 3600.0;
    ASSERT_GT(total, 0.0) << "KT_SOAK_HOURS=" << hoursText;

    std::vector<Job> jobs;
    if (const char* seed = std::getenv("KT_SOAK_SEED")) {
        jobs.push_back(Job{std::strtoull(seed, nullptr, 10), total});
    } else {
        constexpr double perSeed = 1800.0;
        for (double planned = 0; planned < total; planned += perSeed)
            jobs.push_back(Job{100 + jobs.size(), std::min(perSeed, total - planned)});
    }

    const auto start = std::chrono::steady_clock::now();
    double played = 0;
    std::vector<MonkeyReport> failed;
    std::printf("soak: %.2f virtual hours, %zu seeds on %lld threads\n", total / 3600.0,
                jobs.size(), static_cast<long long>(coreCount()));
    playAll(jobs, coreCount(), [&](const MonkeyReport& r) {
        played += r.seconds;
        std::printf("soak: %s | %.2f of %.2f h in %s\n", r.summary().c_str(), played / 3600.0,
                    total / 3600.0, clockText(std::chrono::steady_clock::now() - start).c_str());
        if (!r.failure.empty()) {
            std::printf("soak: FAILED seed=%llu; %s\n", static_cast<unsigned long long>(r.seed),
                        replayHint(r).c_str());
            failed.push_back(r);
        }
        std::fflush(stdout);
    });
    for (const MonkeyReport& r : failed) ADD_FAILURE() << r.summary() << "; " << replayHint(r);
    std::printf("soak: %s: %.2f virtual hours in %s, %zu failing seeds\n",
                failed.empty() ? "passed" : "FAILED", played / 3600.0,
                clockText(std::chrono::steady_clock::now() - start).c_str(), failed.size());
}

} // namespace
