// SnapshotTest.cpp — the runner's reading of KT_WAV_START.
#include <gtest/gtest.h>

#include "headless/Snapshot.h"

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
