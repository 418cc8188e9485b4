// NoteRatesTest.cpp — the tunes' note rates, checked against the piano's keys so that a
// mistyped entry shows up.
#include "game/NoteRates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(NoteRates, FollowThePianoKeys) {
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
