// BurstArtwork.h — the frames of an explosion: for each of its nineteen frames the
// square of the burst image that is shown and the squared radius within which it kills.
//
// Frame k shows an n × n square (n = gBurstSize[k]) of image k of gImage, whose top-left
// corner lies at row and column gBurstOffset[k] of the 32 × 32 picture. Frame k is due
// from explosion time ⌈280 k / 19⌉; frame 18 is never shown, the explosion ends first.
#pragma once

#include <array>
#include <cstdint>

inline constexpr size_t gBurstFrameCount = 19;

// clang-format off
// frame:                                                                0   1   2   3   4    5    6    7    8    9   10   11   12   13   14   15   16   17   18
inline constexpr std::array<int64_t, gBurstFrameCount> gBurstSize    = { 2,  6,  8, 16, 18,  24,  30,  30,  32,  32,  32,  30,  30,  24,  18,  16,   8,   6,   2};
inline constexpr std::array<int64_t, gBurstFrameCount> gBurstOffset  = {15, 13, 12,  8,  7,   4,   1,   1,   0,   0,   0,   1,   1,   4,   7,   8,  12,  13,  15};
inline constexpr std::array<int64_t, gBurstFrameCount> gBurstRadius2 = { 9, 25, 49, 64, 81, 144, 225, 225, 256, 300, 256, 225, 225, 144,  81,  64,  49,  25,   9};
// due from t:                                                           0  15  30  45  59   74   89  104  118  133  148  163  177  192  207  222  236  251  266
// clang-format on
