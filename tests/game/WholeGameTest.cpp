// WholeGameTest.cpp — whole games played headless from the main program with a script
// that never fires: one player to "GAME OVER" with the score file kept as start-up made
// it, a score of 12000 entered in the top ten through the name dialog, a score file that
// is short or cannot be read and is left alone, and two players taking turns after one of
// them has lost.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/ScoreFile.h"
#include "support/GameWorld.h"
#include "toolbox/Dialog.h"

namespace {

constexpr double gameLimit = 3000.0; // virtual seconds; a game without firing takes minutes

// What the watcher saw of a game, tick by tick.
struct GameLog {
    std::vector<int64_t> wavePlayers; // gPlayer at the start of every played wave
    int64_t gameOvers1 = 0, gameOvers2 = 0;
    bool started = false;
    int64_t lastWaveOn = 0, lastCities1 = 0, lastCities2 = 0;
};

class WholeGame : public ::testing::Test {
protected:
    GameWorld w;
    Game& g = w.game;
    GameLog log;
    // Called on every tick while a game is under way, after the log is updated.
    std::function<void(ScriptHost&)> onTick = [](ScriptHost&) {};

    void SetUp() override {
        g.gTitle = "KIV TESMAROK 1.0";
        g.gScoresName = "KTscores";
        w.host->at(0.5, ScriptHost::click(Point(256, 150))); // past the notice
    }

    // Presses a start button at `at` and watches the game it starts, tick by tick, until
    // it ends.
    std::string play(Toolbox::Control* Game::*button, double at) {
        w.host->at(at, ScriptHost::call([this, button](ScriptHost& host) {
                       host.at(host.time(), ScriptHost::click(w.centreOf(*(g.*button))));
                   }));
        w.host->onTick = [this] { watchTick(); };
        return w.runMain(gameLimit);
    }

    void watchTick() {
        if (g.gInGame == 0) {
            if (log.started) throw GameStop{"game over"};
            return;
        }
        log.started = true;
        if (g.gWaveOn != 0 && log.lastWaveOn == 0) log.wavePlayers.push_back(g.gPlayer);
        if (g.gCitiesLeft1 == -1 && log.lastCities1 != -1) ++log.gameOvers1;
        if (g.gCitiesLeft2 == -1 && log.lastCities2 != -1) ++log.gameOvers2;
        log.lastWaveOn = g.gWaveOn;
        log.lastCities1 = g.gCitiesLeft1;
        log.lastCities2 = g.gCitiesLeft2;
        onTick(*w.host);
    }

    void declineTheRead(const std::vector<uint8_t>& file);

    std::vector<uint8_t> emptyTableFile() const {
        std::vector<HighScore> table(10, HighScore{0, " "});
        return ScoreFile::bytes(table);
    }
};

TEST_F(WholeGame, OnePlayerWithoutFiringLosesAndTheFileKeepsTheEmptyTable) {
    std::vector<uint8_t> atStart;
    w.host->at(2.0, ScriptHost::call([&](ScriptHost& host) { atStart = host.files["KTscores"]; }));
    bool pictured = false;
    onTick = [&](ScriptHost&) {
        if (g.gCitiesLeft1 == -1 && !pictured) {
            w.writePicture("whole-game-over");
            pictured = true;
        }
    };
    EXPECT_EQ(play(&Game::g1PlayerButton, 3.0), "game over");
    EXPECT_EQ(atStart, emptyTableFile()); // created at start-up
    EXPECT_EQ(w.host->files["KTscores"], emptyTableFile());
    EXPECT_LT(g.gScore1, 10000);
    EXPECT_GT(g.gScore1, 0); // the bonus for unfired interceptors, at least
    EXPECT_EQ(g.gCitiesLeft1, -1);
    EXPECT_EQ(log.gameOvers1, 1);
    EXPECT_EQ(log.gameOvers2, 0);
    EXPECT_GE(log.wavePlayers.size(), 1u);
    for (const int64_t player : log.wavePlayers) EXPECT_EQ(player, 1);
    EXPECT_EQ(g.gWave1, 1 + static_cast<int64_t>(log.wavePlayers.size()));
    EXPECT_EQ(g.gScores[0].score, 0);
    EXPECT_EQ(g.gHighScore, 0);
}

TEST_F(WholeGame, AScoreOf12000IsNamedEnteredAndWritten) {
    std::string askedFor;
    bool answered = false;
    onTick = [&](ScriptHost& host) {
        // While "GAME OVER" stands, the score becomes 12000, as if the player had earned it.
        if (g.gCitiesLeft1 == -1) g.gScore1 = 12000;
        const auto dialog = host.dialog();
        if (dialog && dialog->id() == 301 && !answered) {
            answered = true;
            askedFor = dialog->param0();
            host.at(host.time() + 0.2, ScriptHost::typeText("ACE"));
            host.at(host.time() + 0.3, ScriptHost::call([this](ScriptHost&) {
                        w.writePicture("whole-game-name-entry");
                    }));
            host.at(host.time() + 0.4, ScriptHost::key("\r"));
        }
    };
    EXPECT_EQ(play(&Game::g1PlayerButton, 3.0), "game over");
    EXPECT_TRUE(answered);
    EXPECT_EQ(askedFor, "1");
    EXPECT_EQ(g.gScores[0].score, 12000);
    EXPECT_EQ(g.gScores[0].name, "ACE");
    EXPECT_EQ(g.gHighScore, 12000);
    for (size_t k = 1; k < 10; ++k) {
        EXPECT_EQ(g.gScores[k].score, 0);
        EXPECT_EQ(g.gScores[k].name, " ");
    }
    std::vector<uint8_t> expected = emptyTableFile();
    const std::vector<uint8_t> first = {0x00, 0x00, 0x2E, 0xE0, 'A', 'C', 'E', 0, 0};
    std::copy(first.begin(), first.end(), expected.begin());
    ASSERT_EQ(w.host->files["KTscores"].size(), 260u);
    EXPECT_EQ(w.host->files["KTscores"], expected);
}

// Start-up finds a short score file: the alert offers Retry and Cancel; after Cancel
// the run keeps its table in memory and never writes over the file, even for 12000.
// A score file the host reads as a short file (or as no bytes at all, which is how the
// desktop gives one that is there but cannot be read): the alert comes, Retry reads again,
// Cancel goes on, and a top-ten score of the run is kept in memory only.
void WholeGame::declineTheRead(const std::vector<uint8_t>& file) {
    w.host->files["KTscores"] = file;
    std::vector<std::string> alerts;
    const auto answerAlert = [&](ScriptHost& host, int64_t item) {
        if (const auto dialog = host.dialog()) alerts.push_back(dialog->param0());
        host.at(host.time(), ScriptHost::dialogItem(item));
    };
    w.host->at(1.0, ScriptHost::call([&](ScriptHost& host) { answerAlert(host, 2); }));
    w.host->at(2.0, ScriptHost::call([&](ScriptHost& host) { answerAlert(host, 1); }));
    bool answered = false;
    onTick = [&](ScriptHost& host) {
        if (g.gCitiesLeft1 == -1) g.gScore1 = 12000;
        const auto dialog = host.dialog();
        if (dialog && dialog->id() == 301 && !answered) {
            answered = true;
            host.at(host.time() + 0.2, ScriptHost::typeText("ACE"), ScriptHost::key("\r"));
        }
    };
    EXPECT_EQ(play(&Game::g1PlayerButton, 3.0), "game over");
    const std::vector<std::string> expected(2, "Could not read file, Error = -39");
    EXPECT_EQ(alerts, expected); // Retry read it again, Cancel went on
    EXPECT_EQ(g.gScoresRead, 0);
    EXPECT_EQ(g.gScoresOK, 0);
    EXPECT_TRUE(answered);
    EXPECT_EQ(g.gScores[0].score, 12000);
    EXPECT_EQ(g.gScores[0].name, "ACE");
    EXPECT_EQ(w.host->files["KTscores"], file);
}

TEST_F(WholeGame, ADeclinedReadLeavesTheScoreFileAloneForTheRun) {
    declineTheRead(std::vector<uint8_t>(100, 0x33));
}

TEST_F(WholeGame, AnUnreadableScoreFileIsReportedAndNeverWritten) { declineTheRead({}); }

// Retry reads the file again: one that has been put right meanwhile is taken.
TEST_F(WholeGame, RetryReadsAFileThatWasPutRight) {
    w.host->files["KTscores"] = std::vector<uint8_t>(259, 0);
    std::vector<HighScore> table(10, HighScore{0, " "});
    table[0] = {31000, "Top"};
    const std::vector<uint8_t> good = ScoreFile::bytes(table);
    w.host->at(1.0, ScriptHost::call([&](ScriptHost& host) {
                   host.files["KTscores"] = good;
                   host.at(host.time(), ScriptHost::dialogItem(2));
               }));
    w.host->at(2.0, ScriptHost::call([](ScriptHost&) { throw GameStop{"read"}; }));
    EXPECT_EQ(w.runMain(gameLimit), "read");
    EXPECT_EQ(g.gScoresRead, 1);
    EXPECT_EQ(g.gHighScore, 31000);
    EXPECT_EQ(g.gScores[0].name, "Top");
    EXPECT_EQ(w.host->files["KTscores"], good);
}

TEST_F(WholeGame, TwoPlayersTakeTurnsAfterOneHasLost) {
    // Player 1's last city goes at the end of the first wave.
    onTick = [&](ScriptHost&) {
        if (log.wavePlayers.size() == 1 && g.gWaveOn == 0 && g.gCitiesLeft1 > 0) {
            for (City& city : g.gCities1) city.alive = 0;
            g.gCitiesLeft1 = 0;
        }
    };
    EXPECT_EQ(play(&Game::g2PlayerButton, 3.0), "game over");
    EXPECT_EQ(g.gTwoPlayers, 1);
    EXPECT_EQ(log.gameOvers1, 1);
    EXPECT_EQ(log.gameOvers2, 1);
    EXPECT_EQ(g.gCitiesLeft1, -1);
    EXPECT_EQ(g.gCitiesLeft2, -1);
    ASSERT_GE(log.wavePlayers.size(), 3u);
    EXPECT_EQ(log.wavePlayers[0], 1);
    for (size_t k = 1; k < log.wavePlayers.size(); ++k) EXPECT_EQ(log.wavePlayers[k], 2);
    // Player 1 kept taking turns (each a wave number) without playing them.
    EXPECT_EQ(g.gWave1, g.gWave2);
    EXPECT_EQ(g.gWave2, 1 + static_cast<int64_t>(log.wavePlayers.size()) - 1);
}

} // namespace
