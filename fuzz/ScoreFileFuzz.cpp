// ScoreFileFuzz.cpp — the score file on any bytes, read at start-up through ReadScores
// and setScores, then sorted with qs1.
//
// A file that is not a table a game could write (not exactly 260 bytes, out of order, a
// score no game records) is refused with the could-not-read message and leaves the
// default table. A table gives each entry its record's score, and writing it back
// gives the records' bytes again: the same scores, the names up to their first zero
// byte and at most 21 bytes long. qs1 sorts any range of any table, largest first,
// moving entries only within it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Check.h"
#include "game/Game.h"
#include "game/ScoreFile.h"
#include "headless/ScriptedGame.h"

namespace {

const std::string fileName = "KTscores";

using ScoresWorld = ScriptedGame<>;

// What writing back must give for one record of the file: its score bytes, then its
// name bytes up to the first zero (at most 21), padded with zeros.
std::vector<uint8_t> expectedRecord(std::span<const uint8_t> record) {
    std::vector<uint8_t> out(record.begin(), record.begin() + 4);
    const auto name = record.subspan(4, ScoreFile::nameSize);
    const auto end = std::ranges::find(name, uint8_t{0});
    const auto kept = std::min<ptrdiff_t>(end - name.begin(), ScoreFile::nameBytesKept);
    out.insert(out.end(), name.begin(), name.begin() + kept);
    out.resize(ScoreFile::recordSize, 0);
    return out;
}

void checkRefusedFile(Game& g, bool read) {
    fuzzCheck(!read, "a file that is no table reads");
    fuzzCheck(g.gFileErr == Toolbox::eofErr, "a refused file's result code");
    fuzzCheck(g.fileError == "Could not read file, Error = -39", "a refused file's message");
    for (const HighScore& entry : g.gScores)
        fuzzCheck(entry.score == 0 && entry.name == " ", "a refused file changed the table");
}

void checkFullFile(Game& g, bool read, std::span<const uint8_t> file) {
    fuzzCheck(read && g.gScoresOK == 1 && g.gFileErr == Toolbox::noErr, "a full file fails");
    fuzzCheck(g.gHighScore == g.gScores[0].score, "gHighScore is not entry 0");
    const std::vector<uint8_t> written = g.scoreBytes();
    fuzzCheck(written.size() == ScoreFile::size, "the table writes 260 bytes");
    for (size_t k = 0; k < ScoreFile::entries; ++k) {
        const size_t at = k * ScoreFile::recordSize;
        const std::vector<uint8_t> want = expectedRecord(file.subspan(at, ScoreFile::recordSize));
        fuzzCheck(
            std::equal(want.begin(), want.end(), written.begin() + static_cast<ptrdiff_t>(at)),
            "record " + std::to_string(k) + " does not write back as read");
    }
    g.setScores(written);
    fuzzCheck(g.scoreBytes() == written, "reading the written file changes it");
}

bool sameEntry(const HighScore& a, const HighScore& b) {
    return a.score == b.score && a.name == b.name;
}

bool scoreOrder(const HighScore& a, const HighScore& b) {
    return a.score != b.score ? a.score > b.score : a.name < b.name;
}

// Sorts entries lo ... hi - 1 of the table and checks the result against the original.
void checkSort(const HighScoreTable& table, int64_t lo, int64_t hi) {
    HighScoreTable sorted = table;
    Game::qs1(sorted, lo, hi);
    const auto begin = [](auto& t, int64_t i) { return t.begin() + i; };
    fuzzCheck(std::equal(table.begin(), begin(table, lo), sorted.begin(), sameEntry) &&
                  std::equal(begin(table, hi), table.end(), begin(sorted, hi), sameEntry),
              "qs1 moved an entry outside its range");
    fuzzCheck(
        std::is_sorted(begin(sorted, lo), begin(sorted, hi),
                       [](const HighScore& a, const HighScore& b) { return a.score > b.score; }),
        "qs1 left the range unsorted");
    std::vector<HighScore> before(begin(table, lo), begin(table, hi));
    std::vector<HighScore> after(begin(sorted, lo), begin(sorted, hi));
    std::ranges::sort(before, scoreOrder);
    std::ranges::sort(after, scoreOrder);
    fuzzCheck(std::ranges::equal(before, after, sameEntry), "qs1 lost or duplicated an entry");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScoresWorld world;
    Game& g = world.game;
    const std::span<const uint8_t> file(data, size);
    world.host->files[fileName] = std::vector<uint8_t>(file.begin(), file.end());
    g.gScoresOK = 0;
    const bool read = g.ReadScores(fileName);
    if (!ScoreFile::couldBeWritten(file)) {
        checkRefusedFile(g, read);
    } else {
        checkFullFile(g, read, file);
    }

    // The range to sort comes from the file's last bytes, so that short files sort too.
    const int64_t a = size > 0 ? data[size - 1] % 11 : 0;
    const int64_t b = size > 1 ? data[size - 2] % 11 : 10;
    g.setScores(world.host->files[fileName]);
    checkSort(g.gScores, std::min(a, b), std::max(a, b));
    return 0;
}
