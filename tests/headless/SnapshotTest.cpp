// SnapshotTest.cpp — the runner's number formats and its reading of KT_WAV_START.
#include <gtest/gtest.h>

#include "headless/Snapshot.h"

TEST(Snapshot, ShortestTextReadsBackAndShowsWholeNumbersWithAPoint) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c :
         {Case{0.0, "0.0"}, Case{0.25, "0.25"}, Case{59.75, "59.75"}, Case{40.0, "40.0"},
          Case{1.0 / 600.0, "0.0016666666666666668"}, Case{-3.0, "-3.0"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Snapshot::shortest(c.value), c.text);
    }
    EXPECT_EQ(Snapshot::shortest(0.1f), "0.1");
    EXPECT_EQ(Snapshot::shortest(-1.0f), "-1.0");
    EXPECT_EQ(Snapshot::shortest(0.35714287f), "0.35714287");
}

TEST(Snapshot, WavStartIsAWholeNumberOrZero) {
    struct Case {
        const char* text;
        double value;
    };
    for (const Case& c : {Case{nullptr, 0}, Case{"3", 3}, Case{"2.5", 2.5}, Case{"200", 200},
                          Case{"", 0}, Case{"abc", 0}, Case{"3s", 0}, Case{" 3", 0}, Case{"nan", 0},
                          Case{"inf", 0}, Case{"1e1", 10}}) {
        SCOPED_TRACE(c.text == nullptr ? "(absent)" : c.text);
        EXPECT_EQ(Snapshot::parseStart(c.text), c.value);
    }
}
