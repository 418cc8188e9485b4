// NumberTextTest.cpp — the shortest round-trip text of the diagnostic lines.
#include <gtest/gtest.h>

#include "base/NumberText.h"

// Checks that shortest() gives the fewest digits that read back to the same value, and keeps ".0"
// on whole numbers.
TEST(NumberText, ShortestTextReadsBackAndShowsWholeNumbersWithAPoint) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c :
         {Case{0.0, "0.0"}, Case{0.25, "0.25"}, Case{59.75, "59.75"}, Case{40.0, "40.0"},
          Case{1.0 / 600.0, "0.0016666666666666668"}, Case{-3.0, "-3.0"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shortest(c.value), c.text);
    }
    // The float overload matters: widened to double, 0.1f would need 0.10000000149011612.
    EXPECT_EQ(shortest(0.1f), "0.1");
    EXPECT_EQ(shortest(-1.0f), "-1.0");
    EXPECT_EQ(shortest(0.35714287f), "0.35714287");
}
