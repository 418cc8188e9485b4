// ScoreFile.cpp — the score file's records (big-endian scores and Mac OS Roman names), a
// score entered into a table, and a write merged with another run's.
#include "game/ScoreFile.h"

#include <algorithm>

#include "game/Game.h"

#include "quickdraw/Utf8.h"
#include "toolbox/MacRoman.h"

namespace {

// Reading past the end gives 0, so readScore and readName can walk a short file without length
// checks of their own.
uint8_t byteAt(std::span<const uint8_t> bytes, size_t at) {
    return at < bytes.size() ? bytes[at] : 0;
}

// The record's score: the low 32 bits, most significant byte first.
void appendScore(std::vector<uint8_t>& out, int64_t score) {
    const auto bits = static_cast<uint32_t>(score);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

int64_t readScore(std::span<const uint8_t> bytes, size_t at) {
    uint32_t bits = 0;
    for (size_t k = 0; k < 4; ++k) bits = bits << 8 | byteAt(bytes, at + k);
    // The cast through int32_t restores the sign: bytes FF FF FF FE come back as -2, not
    // 4294967294.
    return static_cast<int32_t>(bits);
}

void appendName(std::vector<uint8_t>& out, const std::string& name) {
    std::vector<uint8_t> encoded = MacRoman::encode(name);
    // The first resize cuts to 21 bytes and the second pads to 22, so even a 30-byte name leaves
    // the closing zero that couldBeWritten demands.
    encoded.resize(std::min(encoded.size(), ScoreFile::nameBytesKept));
    encoded.resize(ScoreFile::nameSize, 0);
    out.insert(out.end(), encoded.begin(), encoded.end());
}

// The name field up to its first zero byte, or all of it.
std::string readName(std::span<const uint8_t> bytes, size_t at) {
    std::vector<uint8_t> field;
    for (size_t k = 0; k < ScoreFile::nameSize; ++k) {
        const uint8_t b = byteAt(bytes, at + k);
        if (b == 0) break;
        field.push_back(b);
    }
    return MacRoman::decode(field);
}

HighScoreTable tableOf(const std::vector<uint8_t>& bytes) {
    HighScoreTable table{};
    ScoreFile::read(bytes, table);
    return table;
}

} // namespace

std::vector<uint8_t> ScoreFile::bytes(std::span<const HighScore> table) {
    std::vector<uint8_t> out;
    for (const HighScore& entry : table) {
        appendScore(out, entry.score);
        appendName(out, entry.name);
    }
    return out;
}

void ScoreFile::read(std::span<const uint8_t> bytes, std::span<HighScore> table) {
    // A longer table keeps its entries past the tenth untouched; a shorter one takes just the
    // leading records.
    for (size_t k = 0; k < std::min(table.size(), entries); ++k) {
        const size_t at = k * recordSize;
        table[k] = HighScore{readScore(bytes, at), readName(bytes, at + 4)};
    }
}

bool ScoreFile::couldBeWritten(std::span<const uint8_t> bytes) {
    if (bytes.size() != size) return false;
    // Each score becomes the ceiling for the next, so equal neighbours pass, but 20000, 0, 15000
    // fails at the third record because 15000 is above 0.
    int64_t above = INT32_MAX;
    for (size_t k = 0; k < entries; ++k) {
        const size_t at = k * recordSize;
        const int64_t score = readScore(bytes, at);
        const bool recorded = score >= lowestRecordedScore || score == 0;
        // The size check keeps this direct index in range: the last record's final name byte is 9
        // * 26 + 25 = 259.
        if (!recorded || score > above || bytes[at + 4 + nameSize - 1] != 0) return false;
        above = score;
    }
    return true;
}

bool ScoreFile::beats(const HighScoreTable& table, int64_t score) {
    // The comparison is strict: a score that only ties the lowest entry stays out, and 0 never
    // displaces an empty entry.
    return std::any_of(table.begin(), table.end(),
                       [score](const HighScore& e) { return e.score < score; });
}

void ScoreFile::enter(HighScoreTable& table, const HighScore& entry) {
    if (!beats(table, entry.score)) return;
    // Relies on the table being sorted best first, so that the last entry is the lowest; the sort
    // then moves the new one up.
    table.back() = entry;
    Game::qs1(table, 0, static_cast<int64_t>(table.size()));
}

std::vector<HighScore> ScoreFile::newEntries(const HighScoreTable& before,
                                             const HighScoreTable& after) {
    // Marks entries of `before` already paired, so if `after` holds two equal entries and `before`
    // one, the second counts as new.
    std::array<bool, entries> matched{};
    std::vector<HighScore> fresh;
    for (const HighScore& a : after) {
        bool found = false;
        for (size_t i = 0; i < before.size() && !found; ++i)
            if (!matched[i] && before[i].score == a.score && before[i].name == a.name)
                matched[i] = found = true;
        if (!found) fresh.push_back(a);
    }
    return fresh;
}

std::optional<std::vector<uint8_t>>
ScoreFile::merged(const std::optional<std::vector<uint8_t>>& base, const std::vector<uint8_t>& mine,
                  const std::optional<std::vector<uint8_t>>& current) {
    HighScoreTable before{};
    before.fill(HighScore{0, " "}); // the table of a game that found no file
    if (base) before = tableOf(*base);
    // Compares against the base re-encoded by bytes(), names included. If nothing changed since,
    // `mine` replaces the file whole and couldBeWritten is not consulted.
    if (!current || *current == bytes(before)) return mine;
    if (!couldBeWritten(*current)) return std::nullopt;
    HighScoreTable table = tableOf(*current);
    // Decoding `mine` from its bytes gives its names the same cut form as those in `before`;
    // uncut, a long name would look new. With base 30000, 20000, current adding 25000 and `mine`
    // adding 40000, the result starts 40000, 30000, 25000, 20000.
    for (const HighScore& entry : newEntries(before, tableOf(mine))) enter(table, entry);
    return bytes(table);
}
