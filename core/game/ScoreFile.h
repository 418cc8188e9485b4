// ScoreFile.h — the score file that keeps the top-ten table: its layout, a score entered
// into a table, and a write merged with what another run wrote meanwhile.
//
// The score file is ten 26-byte records, best first: a signed 32-bit big-endian score,
// then a 22-byte Mac OS Roman name padded with zero bytes (at most 21 name bytes, so one
// zero always ends it).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/Records.h"

struct ScoreFile {
    static constexpr const char* fileName = "KTscores";
    static constexpr size_t entries = 10;
    static constexpr size_t recordSize = 26;
    static constexpr size_t nameSize = 22;
    static constexpr size_t nameBytesKept = 21;
    static constexpr size_t size = entries * recordSize; // 260

    // The file bytes of the table: one record per entry.
    static std::vector<uint8_t> bytes(std::span<const HighScore> table);
    // Fills each entry of the table from its record; bytes past the records are ignored,
    // and missing ones read as zero.
    static void read(std::span<const uint8_t> bytes, std::span<HighScore> table);

    // Whether the bytes are a table a game could have written: exactly the ten records,
    // best first, each score 0 (an empty entry) or at least the lowest recorded score
    // and not negative, each name field ending in a zero byte. Anything else is not our
    // file, and the game must not write over it.
    static bool couldBeWritten(std::span<const uint8_t> bytes);

    // Whether a score beats some entry of the table, and so enters it.
    static bool beats(const HighScoreTable& table, int64_t score);
    // Enters a score as the game records one: in place of the lowest entry when it beats
    // one, then the game's sort (equal scores keep the older entry first).
    static void enter(HighScoreTable& table, const HighScore& entry);
    // The entries of `after` that `before` lacks, in `after`'s order; equal entries are
    // matched one for one.
    static std::vector<HighScore> newEntries(const HighScoreTable& before,
                                             const HighScoreTable& after);

    // The table to write when the file now holds `current` and a game that last saw the
    // file as `base` (read or written by it) wants to write `mine`: the entries `mine`
    // has and `base` lacks enter `current` as the game enters a score (in place of the
    // lowest entry, when it beats one; the game's sort orders equal scores), so that
    // what another run wrote meanwhile stays. None when `current` is not a table a game
    // could write. No `base` means the game found no file (and so had the empty
    // table); with no `current` (no file now), `mine` as it is.
    static std::optional<std::vector<uint8_t>>
    merged(const std::optional<std::vector<uint8_t>>& base, const std::vector<uint8_t>& mine,
           const std::optional<std::vector<uint8_t>>& current);

    static constexpr int64_t lowestRecordedScore = 10000;
};
