// WaveTablesTest.cpp — the fixed wave shapes and the note rates, checked against their
// defining rules so that a mistyped entry shows up.
#include "sound/WaveTables.h"

#include <gtest/gtest.h>

#include <cmath>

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
        EXPECT_EQ(Artwork::waveTriangle[c.index], c.value);
    }
    for (size_t i = 1; i < 256; ++i) {
        SCOPED_TRACE(i);
        const int step = Artwork::waveTriangle[i] - Artwork::waveTriangle[i - 1];
        const int expected = i == 192 ? -128 : i < 64 || i > 192 ? 2 : i == 64 ? 1 : -1;
        EXPECT_EQ(step, expected);
    }
}

TEST(WaveTables, PlaneIsSymmetricInBothHalves) {
    const WaveTable& plane = Artwork::wavePlane;
    EXPECT_EQ(plane[0], 0x7F);
    EXPECT_EQ(plane[24], 0xE1);
    EXPECT_EQ(plane[64], 0x7F);
    EXPECT_EQ(plane[255], 0x79);
    for (size_t i = 0; i < 128; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plane[i + 128], 254 - plane[i]);
        if (i >= 1) {
            EXPECT_EQ(plane[i], plane[128 - i]);
        }
    }
}

TEST(WaveTables, BonkIsHighThenLow) {
    for (size_t i = 0; i < 256; ++i) EXPECT_EQ(Artwork::waveBonk[i], i < 128 ? 255 : 0) << i;
}

TEST(WaveTables, NoteRatesFollowThePianoKeys) {
    ASSERT_EQ(Artwork::noteRate.size(), 89u);
    EXPECT_EQ(Artwork::noteRate[0], 0);
    for (size_t note = 1; note <= 88; ++note) {
        SCOPED_TRACE(note);
        const double hertz =
            static_cast<double>(Artwork::noteRate[note]) / 65536.0 * 22254.54 / 256.0;
        const double key = 440.0 * std::pow(2.0, (static_cast<double>(note) - 49.0) / 12.0);
        EXPECT_NEAR(hertz / key, 1.0, 1e-4);
    }
}

} // namespace
