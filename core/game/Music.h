// Music.h — the game's tunes, the drone and whine sequences and the boom's falling rates.
//
// A tune is a list of rows of five integers: ticks, then the note numbers of voices 0–3
// (indices into Artwork::noteRate, 0 being silence). A row sounds for its ticks (low
// 8 bits); a row whose ticks are 0 ends the tune. The stored tunes leave one column for a
// bass line, which Music::withBass lays in at compile time:
//
//     constexpr auto tune = Music::withBass(Artwork::tuneWord, 4, bassLine);
//     game.StartTune(tune);
//
// The sequences are flat lists of (rate, ticks) pairs; a pair whose rate is 0 sends the
// sequence back to its first pair.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/Fatal.h"
#include "game/Records.h"

inline constexpr TuneRow endRow = {0, 0, 0, 0, 0};

// One note of a bass line and how long it lasts.
struct BassNote {
    int64_t note;
    int64_t ticks;
};

namespace Artwork {

// clang-format off

// The title tune, 384 ticks. Its voice-2 column is replaced by the bass (Music::tuneTitle).
inline constexpr std::array<TuneRow, 37> tuneTitle = {{
    // ticks  v0  v1  v2  v3
    {12,      40,  0, 40, 32},  //  0
    {12,      40,  0, 40, 35},  //  1
    { 6,      47, 40, 40, 32},  //  2
    { 6,       0, 40, 40, 32},  //  3
    {12,      47, 44, 40, 35},  //  4
    {12,      52, 40, 40, 32},  //  5
    {12,      52, 44, 40, 35},  //  6
    {12,      47, 40, 40, 32},  //  7
    {12,      47, 44, 40, 35},  //  8
    {12,      45, 40, 45, 33},  //  9
    {12,      45, 45, 45, 37},  // 10
    { 6,      49, 40, 45, 33},  // 11
    { 6,       0, 40, 45, 33},  // 12
    {12,      49, 45, 45, 37},  // 13
    {12,      52, 40, 45, 33},  // 14
    {12,      52, 45, 45, 37},  // 15
    {12,      49, 40, 45, 33},  // 16
    {12,      49, 45, 45, 37},  // 17
    {12,      42,  0, 42, 35},  // 18
    {12,      42,  0, 42, 39},  // 19
    { 6,      47, 42, 42, 35},  // 20
    { 6,       0, 42, 42, 35},  // 21
    {12,      47, 47, 42, 39},  // 22
    {12,      51, 42, 42, 35},  // 23
    {12,      51, 47, 42, 39},  // 24
    {12,      47, 42, 42, 35},  // 25
    {12,      47, 47, 42, 39},  // 26
    {12,      40,  0, 40, 32},  // 27 = row 0 again
    {12,      40,  0, 40, 35},  // 28
    { 6,      47, 40, 40, 32},  // 29
    { 6,       0, 40, 40, 32},  // 30
    {12,      47, 44, 40, 35},  // 31
    {12,      52, 40, 40, 32},  // 32
    {12,      52, 44, 40, 35},  // 33
    {12,      47, 40, 40, 32},  // 34
    {12,      47, 44, 40, 35},  // 35 = row 8 again
    { 0,       0,  0,  0,  0},  // 36
}};

// The three chimes that spell the title letter by letter; voice 3 receives the bass.
inline constexpr std::array<TuneRow, 9> tuneLetter1 = {{
    {6, 40, 35, 32, 0},
    {6, 42, 35, 32, 0},
    {6, 44, 40, 35, 0},
    {6, 45, 40, 35, 0},
    {6, 47, 35, 32, 0},
    {6, 45, 35, 32, 0},
    {6, 44, 40, 35, 0},
    {6, 42, 40, 35, 0},
    {0,  0,  0,  0, 0},
}};

inline constexpr std::array<TuneRow, 9> tuneLetter2 = {{
    {6, 40, 37, 33, 0},
    {6, 42, 37, 33, 0},
    {6, 44, 40, 37, 0},
    {6, 45, 40, 37, 0},
    {6, 47, 37, 33, 0},
    {6, 45, 37, 33, 0},
    {6, 44, 40, 37, 0},
    {6, 42, 40, 37, 0},
    {0,  0,  0,  0, 0},
}};

inline constexpr std::array<TuneRow, 9> tuneLetter3 = {{
    {6, 40, 35, 30, 0},
    {6, 42, 35, 30, 0},
    {6, 44, 39, 35, 0},
    {6, 45, 39, 35, 0},
    {6, 47, 35, 30, 0},
    {6, 45, 35, 30, 0},
    {6, 44, 39, 35, 0},
    {6, 42, 39, 35, 0},
    {0,  0,  0,  0, 0},
}};

// The chord under the second word of the title.
inline constexpr std::array<TuneRow, 2> tuneWord = {{
    {96, 40, 35, 32, 0},
    { 0,  0,  0,  0, 0},
}};

// The drone of the plane (voice 2) and the whine of the smart bombs (voice 3).
inline constexpr std::array<int64_t, 10> seqPlane = {
    0x70000, 4,
    0x73000, 2,
    0x76000, 2,
    0x79000, 2,
    0,       0,
};

inline constexpr std::array<int64_t, 10> seqBomb = {
    0x120000, 2,
    0x124000, 2,
    0x128000, 2,
    0x132000, 2,
    0,        0,
};

// clang-format on

} // namespace Artwork

namespace Music {

// Steps of the boom: 0 is silence, 1–139 are played one every two ticks.
inline constexpr int64_t boomSteps = 140;

// The noise rate of a boom step: falls quickly over the first 30 steps, then slowly.
constexpr int64_t boomRate(int64_t step) {
    if (step <= 0) return 0;
    if (step <= 30) return 65536 / (2 * step + 8);
    return 65536 / (step + 38);
}

// Where the bass line stands at `time` ticks: the note of the first pair that covers it,
// or 0 once the line has ended.
constexpr int64_t bassNoteAt(std::span<const BassNote> bass, int64_t time) {
    int64_t start = 0;
    for (const BassNote& pair : bass) {
        if (time >= start && time < start + pair.ticks) return pair.note;
        start += pair.ticks;
    }
    return 0;
}

// A copy of `tune` whose column `voice` (1–4: the row element of voices 0–3) plays the
// bass line; every row takes the bass note sounding at its start, end rows stay as they are.
template <size_t N>
constexpr std::array<TuneRow, N> withBass(const std::array<TuneRow, N>& tune, size_t voice,
                                          std::span<const BassNote> bass) {
    if (voice < 1 || voice > 4) ktFatal("withBass: the bass goes into a voice column, 1-4");
    std::array<TuneRow, N> played = tune;
    int64_t start = 0;
    for (TuneRow& row : played) {
        if (row[0] == 0) continue;
        row[voice] = bassNoteAt(bass, start);
        start += row[0];
    }
    return played;
}

inline constexpr std::array<BassNote, 4> bassTitle = {{{16, 96}, {21, 96}, {23, 96}, {16, 96}}};
inline constexpr std::array<BassNote, 1> bassLetter1 = {{{16, 48}}};
inline constexpr std::array<BassNote, 1> bassLetter2 = {{{21, 48}}};
inline constexpr std::array<BassNote, 1> bassLetter3 = {{{23, 48}}};
inline constexpr std::array<BassNote, 1> bassWord = {{{16, 96}}};

// The tunes as they are played.
inline constexpr auto tuneTitle = withBass(Artwork::tuneTitle, 3, bassTitle);
inline constexpr auto tuneLetter1 = withBass(Artwork::tuneLetter1, 4, bassLetter1);
inline constexpr auto tuneLetter2 = withBass(Artwork::tuneLetter2, 4, bassLetter2);
inline constexpr auto tuneLetter3 = withBass(Artwork::tuneLetter3, 4, bassLetter3);
inline constexpr auto tuneWord = withBass(Artwork::tuneWord, 4, bassWord);

} // namespace Music
