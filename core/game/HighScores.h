// HighScores.h — the layout of the score file that keeps the top-ten table.
//
// The score file is ten 26-byte records, best first: a signed 32-bit big-endian score,
// then a 22-byte Mac OS Roman name padded with zero bytes (at most 21 name bytes, so one
// zero always ends it).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/Records.h"

struct ScoreFile {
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
};
