// ScoreFile.cpp — the top-ten table: reading and creating the score file at start-up,
// recording a game's score, writing the file back, and the alert that offers a retry
// when the file cannot be read or written.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "game/Game.h"
#include "game/GameDialogs.h"
#include "game/HighScores.h"
#include "toolbox/Dialog.h"

namespace {

constexpr int64_t retryItem = 2;
constexpr int64_t lowestRecordedScore = ScoreFile::lowestRecordedScore;

HighScoreTable tableOf(const std::vector<uint8_t>& bytes) {
    HighScoreTable table{};
    ScoreFile::read(bytes, table);
    return table;
}

bool sameEntry(const HighScore& a, const HighScore& b) {
    return a.score == b.score && a.name == b.name;
}

} // namespace

std::vector<uint8_t> Game::scoreBytes() const { return ScoreFile::bytes(gScores); }

void Game::setScores(const std::vector<uint8_t>& bytes) { ScoreFile::read(bytes, gScores); }

void ScoreFile::enter(HighScoreTable& table, const HighScore& entry) {
    const bool beats = std::any_of(table.begin(), table.end(),
                                   [&](const HighScore& e) { return e.score < entry.score; });
    if (!beats) return;
    table.back() = entry;
    Game::qs1(table, 0, static_cast<int64_t>(table.size()));
}

std::optional<std::vector<uint8_t>>
ScoreFile::merged(const std::optional<std::vector<uint8_t>>& base, const std::vector<uint8_t>& mine,
                  const std::optional<std::vector<uint8_t>>& current) {
    HighScoreTable before{};
    before.fill(HighScore{0, " "}); // the table of a game that found no file
    if (base) before = tableOf(*base);
    if (!current || *current == bytes(before)) return mine;
    if (!couldBeWritten(*current)) return std::nullopt;
    // The entries of mine that base lacks, each matched once.
    std::vector<HighScore> seen(before.begin(), before.end());
    HighScoreTable table = tableOf(*current);
    for (const HighScore& entry : tableOf(mine)) {
        const auto known = std::find_if(seen.begin(), seen.end(),
                                        [&](const HighScore& e) { return sameEntry(e, entry); });
        if (known != seen.end())
            seen.erase(known);
        else
            enter(table, entry);
    }
    return bytes(table);
}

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

// A score enters in place of the lowest entry when it beats some entry; equal scores
// keep the older one.
void Game::RecordScore(int64_t score, int64_t player) {
    if (score < lowestRecordedScore) return;
    const bool inserted =
        std::any_of(gScores.begin(), gScores.end(),
                    [score](const HighScore& entry) { return entry.score < score; });
    if (inserted) {
        HighScore& lowest = gScores.back();
        lowest.score = score;
        lowest.name = AskName(player);
        qs1(gScores, 0, static_cast<int64_t>(gScores.size()));
    }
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
