// HighScores.cpp — the game's top-ten table: reading and creating the score file at
// start-up, recording a game's score, writing the file back, the alert that offers a
// retry when the file cannot be read or written, and the game's sort of the table.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "game/Game.h"
#include "game/GameDialogs.h"
#include "game/ScoreFile.h"
#include "toolbox/Dialog.h"

namespace {

constexpr int64_t retryItem = 2;
constexpr int64_t lowestRecordedScore = ScoreFile::lowestRecordedScore;

} // namespace

std::vector<uint8_t> Game::scoreBytes() const { return ScoreFile::bytes(gScores); }

void Game::setScores(const std::vector<uint8_t>& bytes) { ScoreFile::read(bytes, gScores); }

// A missing file is created from the empty table; any other file that is not a table a
// game could write (short, long, out of order: not ours) is left as it is, so declining
// the retry keeps whatever it holds.
bool Game::ReadScores(const std::string& name) {
    gScores.fill(HighScore{0, " "});
    if (gScoresOK != 1) {
        std::string failure;
        const Toolbox::FileResult file = tb.readFile(name);
        if (file.result == Toolbox::fnfErr) {
            gFileErr = Toolbox::fnfErr;
            if (tb.writeFile(name, scoreBytes()) == Toolbox::noErr) {
                gFileErr = Toolbox::noErr;
            } else {
                gFileErr = Toolbox::writErr;
                failure = "Could not open file, Error = ";
            }
        } else if (ScoreFile::couldBeWritten(file.bytes)) {
            gFileErr = Toolbox::noErr;
            setScores(file.bytes);
        } else {
            gFileErr = Toolbox::eofErr;
            failure = "Could not read file, Error = ";
        }
        if (!failure.empty()) {
            fileError = failure + std::to_string(gFileErr);
            return false;
        }
    }
    gScoresOK = 1;
    gHighScore = gScores[0].score;
    return true;
}

bool Game::WriteScores(const std::string& name) {
    if (tb.writeFile(name, scoreBytes()) != Toolbox::noErr) {
        fileError = "Could not write to file, Error = " + std::to_string(Toolbox::writErr);
        return false;
    }
    gScoresOK = 1;
    return true;
}

// A score that beats some entry asks its player's name and enters the table.
void Game::RecordScore(int64_t score, int64_t player) {
    if (score < lowestRecordedScore) return;
    const bool inserted = ScoreFile::beats(gScores, score);
    if (inserted) ScoreFile::enter(gScores, HighScore{score, AskName(player)});
    gHighScore = gScores[0].score;
    if (inserted && gScoresOK == 1) {
        while (!WriteScores(gScoresName) && FileErrorAlert()) {
        }
    }
}

bool Game::FileErrorAlert() {
    tb.setCursor(CursorKind::arrow);
    tb.qd.backPat(Pat::white);
    tb.host().beep();
    const std::shared_ptr<Dialog> alert = tb.getNewDialog(GameDialogs::fileAlert, fileError);
    const bool retry = tb.modalDialog() == retryItem;
    tb.disposDialog(*alert);
    CoverDialog();
    tb.qd.backPat(Pat::black);
    tb.setCursor(CursorKind::cross);
    return retry;
}

// Covers the dialog and its frame; the playfield behind it is black.
void Game::CoverDialog() { tb.qd.fillRect(Rect(90, 60, 430, 210), Pat::black); }

// Three-way partition around the middle entry, then a recursive call on the smaller
// outer part and a loop on the larger. During the partition lo..P-1 hold greater
// scores, P..g the pivot's, and everything right of the right scan smaller ones.
void Game::qs1(HighScoreTable& t, int64_t lo, int64_t hi) {
    const auto at = [&t](int64_t k) -> HighScore& { return t[static_cast<size_t>(k)]; };
    const auto swapAt = [&at](int64_t a, int64_t b) { std::swap(at(a), at(b)); };
    while (hi - lo >= 2) {
        int64_t P = lo + (hi - lo) / 2;
        int64_t g = P;
        const int64_t pivot = at(P).score;
        int64_t i = lo;
        int64_t j = hi - 1;
        for (;;) {
            while (i < P) { // left scan
                if (at(i).score > pivot) {
                    ++i;
                } else if (at(i).score < pivot) {
                    break;
                } else if (i == P - 1) {
                    P = i;
                } else {
                    swapAt(i, P - 1);
                    --P;
                }
            }
            int64_t r = j; // right scan
            while (r > g && at(r).score < pivot) --r;
            if (r > g) {
                if (at(r).score == pivot) {
                    ++g;
                    if (g != r) swapAt(g, r);
                    j = r;
                } else if (i < P) {
                    swapAt(i, r);
                    ++i;
                    j = r - 1;
                } else {
                    const HighScore old = at(P);
                    at(P) = at(r);
                    at(r) = at(g + 1);
                    at(g + 1) = old;
                    ++P;
                    ++g;
                    i = P;
                    j = r;
                }
                continue;
            }
            if (i == P) break;
            const HighScore old = at(g);
            at(g) = at(i);
            at(i) = at(P - 1);
            at(P - 1) = old;
            --P;
            --g;
            j = g;
        }
        if (P - lo < hi - g) {
            qs1(t, lo, P);
            lo = g + 1;
        } else {
            qs1(t, g + 1, hi);
            hi = P;
        }
    }
}
