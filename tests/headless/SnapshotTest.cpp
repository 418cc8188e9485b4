// SnapshotTest.cpp — the runner's reading of KT_WAV_START.
#include <gtest/gtest.h>

#include "headless/Snapshot.h"

// A start the run would never finish the recording from (past 108 s: it quits at 120)
// is refused like a word; the runner says so and records no sound.
TEST(Snapshot, WavStartIsANumberOfSecondsTheRunCanRecordFrom) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    for (const Case& c : {Case{nullptr, 0.0}, Case{"3", 3.0}, Case{"2.5", 2.5}, Case{"108", 108.0},
                          Case{"1e1", 10.0}, Case{"200", {}}, Case{"108.5", {}}, Case{"-1", {}},
                          Case{"", {}}, Case{"abc", {}}, Case{"3s", {}}, Case{" 3", {}},
                          Case{"nan", {}}, Case{"inf", {}}, Case{"1e300", {}}}) {
        SCOPED_TRACE(c.text == nullptr ? "(absent)" : c.text);
        EXPECT_EQ(Snapshot::parseStart(c.text), c.value);
    }
}
