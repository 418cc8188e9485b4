// WaveTablesTest.cpp — the fixed wave shapes, checked against their defining rules
// so that a mistyped entry shows up.
#include "sound/WaveTables.h"

#include <gtest/gtest.h>

namespace {

TEST(WaveTables, TriangleRisesFallsAndJumpsAtEntry192) {
    struct Case {
        size_t index;
        int value;
    };
    const Case cases[] = {{0, 128},   {1, 130},   {63, 254}, {64, 255}, {65, 254},
                          {190, 129}, {191, 128}, {192, 0},  {193, 2},  {255, 126}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Waves::waveTriangle[c.index], c.value);
    }
    // Entry 0 is pinned to 128 above, so checking every step from there fixes the whole table.
    for (size_t i = 1; i < 256; ++i) {
        SCOPED_TRACE(i);
        const int step = Waves::waveTriangle[i] - Waves::waveTriangle[i - 1];
        // 192 must be tested before the ranges. Step 64 is only 1 because 254 + 2 would not fit a
        // byte; 127 steps of -1 then lead from 255 down to 128 at entry 191.
        const int expected = i == 192 ? -128 : i < 64 || i > 192 ? 2 : i == 64 ? 1 : -1;
        EXPECT_EQ(step, expected);
    }
}

TEST(WaveTables, PlaneIsSymmetricInBothHalves) {
    const WaveTable& plane = Waves::wavePlane;
    EXPECT_EQ(plane[0], 0x7F);
    EXPECT_EQ(plane[24], 0xE1);
    EXPECT_EQ(plane[64], 0x7F);
    EXPECT_EQ(plane[255], 0x79);
    for (size_t i = 0; i < 128; ++i) {
        SCOPED_TRACE(i);
        // The second half mirrors the first about 127: entry 24 is 225, so entry 152 must be 29.
        EXPECT_EQ(plane[i + 128], 254 - plane[i]);
        if (i >= 1) {
            EXPECT_EQ(plane[i], plane[128 - i]);
        }
    }
}

TEST(WaveTables, BonkIsHighThenLow) {
    for (size_t i = 0; i < 256; ++i) EXPECT_EQ(Waves::waveBonk[i], i < 128 ? 255 : 0) << i;
}
} // namespace
