// Placeholders.cpp — stand-ins for game operations whose real definitions are still
// being written, so that the program links and runs meanwhile. Each stand-in goes away
// when its operation is defined in its own file.
//
// The screens wait on gClock and poll events as the real ones do, the notice waits for
// the mouse button, and the score file always reads, so the main program keeps its
// timing.
#include "game/Game.h"

// --- End of wave and bonus counting ---
void Game::CountBonus() { WaitClock(60); }
void Game::EndWave() {}

// --- Title, instructions, notice and high-score screens ---
void Game::Shareware() {
    while (!tb.button()) {
    }
}
void Game::TitleScreen() { WaitClock(600); }
void Game::Instructions() { WaitClock(600); }
void Game::ShowHighScores() { WaitClock(600); }

// --- High-score table and score file ---
bool Game::ReadScores(const std::string&) {
    gScoresOK = 1;
    gHighScore = gScores[0].score;
    return true;
}
bool Game::WriteScores(const std::string&) { return true; }
std::vector<uint8_t> Game::scoreBytes() const { return std::vector<uint8_t>(260, 0); }
void Game::setScores(const std::vector<uint8_t>&) {}
void Game::RecordScore(int64_t, int64_t) {}
void Game::qs1(HighScoreTable&, int64_t, int64_t) {}
bool Game::FileErrorAlert() { return false; }

// --- Name entry and setup dialogs ---
std::string Game::AskName(int64_t) { return ""; }
void Game::SetupDialog() {}
