// FinishedGamesTest.cpp — the report of finished games, watching real games on the
// scripted host: scores and waves at the end, the names typed for the table and whose
// they are, and games broken off that prove nothing.
#include <gtest/gtest.h>

#include <deque>

#include "game/FinishedGames.h"
#include "support/Monkey.h"

namespace {

struct Played {
    std::vector<FinishedGames::Finished> games;
    int64_t score1 = 0;
    int64_t score2 = 0;
};

enum class Start { onePlayer, twoPlayers };

// Plays one game from power-on without firing, so the cities fall. At the first wave
// the scores are set to `scores` (a test's shortcut to a table score), names are typed
// into the name dialog in the order given, and with `reset` the game is reset in its
// first wave (which starts the next game at once). Ends a few seconds after the game, or at fifteen
// virtual minutes.
Played play(Start start, std::array<int64_t, 2> scores, std::deque<std::string> names,
            bool reset = false) {
    GameMachine m(3.0);
    FinishedGames watch;
    int64_t tick = 0;
    double endAt = 900.0;
    std::shared_ptr<Dialog> named;
    bool poked = false;
    m.host->onTick = [&] {
        Game& g = m.game;
        watch.look(g.standing(), ++tick);
        if (g.gQuitButton == nullptr) return;
        if (tick == 60) m.host->at(m.host->time(), ScriptHost::click(Point(256, 150)));
        if (tick == 120)
            m.host->at(m.host->time(),
                       ScriptHost::click(m.centreOf(
                           start == Start::onePlayer ? *g.g1PlayerButton : *g.g2PlayerButton)));
        if (g.gWaveOn != 0 && !poked) {
            poked = true;
            g.gScore1 = scores[0];
            g.gScore2 = scores[1];
        }
        if (reset && poked && g.gWaveOn != 0) {
            reset = false;
            m.host->at(m.host->time(), ScriptHost::key("r"));
        }
        const std::shared_ptr<Dialog> d = m.host->dialog();
        if (d && d->id() == 301 && d != named && !names.empty()) {
            named = d;
            m.host->at(m.host->time(), ScriptHost::typeText(names.front() + "\r"));
            names.pop_front();
        }
        if (!watch.games().empty() && endAt > m.host->time() + 3.0) endAt = m.host->time() + 3.0;
        if (m.host->time() > endAt) throw RunEnd{};
    };
    try {
        m.game.run();
    } catch (const RunEnd&) {
    }
    return {watch.games(), m.game.gScore1, m.game.gScore2};
}

} // namespace

TEST(FinishedGames, AGameOverGivesItsScoresWavesAndTheNamesTyped) {
    struct Case {
        const char* what;
        Start start;
        std::array<int64_t, 2> scores;
        std::deque<std::string> typed;
        std::vector<std::optional<std::string>> names; // by player
    };
    const Case cases[] = {
        {"a table score", Start::onePlayer, {12000, 0}, {"Ada"}, {"Ada"}},
        {"a score under 10,000 asks for no name", Start::onePlayer, {0, 0}, {}, {std::nullopt}},
        {"player 2 is asked first when the scores are equal",
         Start::twoPlayers,
         {15000, 15000},
         {"Bob", "Ada"},
         {"Ada", "Bob"}},
        {"the higher score is asked first",
         Start::twoPlayers,
         {11000, 20000},
         {"Bob", "Ada"},
         {"Ada", "Bob"}},
        {"only one of two enters", Start::twoPlayers, {0, 30000}, {"Bob"}, {std::nullopt, "Bob"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Played p = play(c.start, c.scores, c.typed);
        ASSERT_EQ(p.games.size(), 1u);
        const FinishedGames::Finished& g = p.games[0];
        ASSERT_EQ(g.players.size(), c.names.size());
        EXPECT_EQ(g.players[0].score, p.score1);
        EXPECT_GE(g.players[0].score, c.scores[0]);
        if (g.players.size() == 2) {
            EXPECT_EQ(g.players[1].score, p.score2);
        }
        for (size_t i = 0; i < g.players.size(); ++i) {
            EXPECT_EQ(g.players[i].name, c.names[i]) << "player " << i + 1;
            EXPECT_GE(g.players[i].wave, 1);
        }
        EXPECT_GT(g.endTick, g.startTick);
    }
}

// Reset starts a new game at once: the one broken off proves nothing, not even the
// name typed for its table score; the new one counts when it is over.
TEST(FinishedGames, AGameBrokenOffProvesNothing) {
    const Played p = play(Start::onePlayer, {12000, 0}, {"Zed"}, true);
    ASSERT_EQ(p.games.size(), 1u);
    EXPECT_LT(p.games[0].players[0].score, 12000);
    EXPECT_EQ(p.games[0].players[0].score, p.score1);
    EXPECT_EQ(p.games[0].players[0].name, std::nullopt);
}
