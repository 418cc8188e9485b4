// HighScores.cpp — score-file records and the table's quicksort.
#include "scores/HighScores.h"

#include <algorithm>
#include <utility>

#include "scores/MacRoman.h"

namespace {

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
    return static_cast<int32_t>(bits);
}

void appendName(std::vector<uint8_t>& out, const std::string& name) {
    std::vector<uint8_t> encoded = MacRoman::encode(name);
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
    for (size_t k = 0; k < std::min(table.size(), entries); ++k) {
        const size_t at = k * recordSize;
        table[k] = HighScore{readScore(bytes, at), readName(bytes, at + 4)};
    }
}

// Three-way partition around the middle entry, then a recursive call on the smaller
// outer part and a loop on the larger. During the partition lo..P-1 hold greater
// scores, P..g the pivot's, and everything right of the right scan smaller ones.
void qs1(std::span<HighScore> t, int64_t lo, int64_t hi) {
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
