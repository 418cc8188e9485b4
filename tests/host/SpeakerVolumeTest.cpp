// SpeakerVolumeTest.cpp — the volume both hosts keep: the default for nothing or a bad
// text, a stored value used as it is, and the clamp on what the game sets.
#include "host/SpeakerVolume.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SpeakerVolume, AStoredTextIsAWholeNumberOrNothing) {
    struct Case {
        std::string text;
        std::optional<int64_t> value;
    };
    for (const Case& c :
         {Case{"3", 3}, Case{"0", 0}, Case{"12", 12}, Case{"-2", -2}, Case{"", std::nullopt},
          Case{"3 ", std::nullopt}, Case{" 3", std::nullopt}, Case{"3.5", std::nullopt},
          Case{"loud", std::nullopt}, Case{"99999999999999999999", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SpeakerVolume::parse(c.text), c.value);
    }
}

TEST(SpeakerVolume, TheGameHearsWhatIsStoredAndFiveForNothing) {
    EXPECT_EQ(SpeakerVolume::heard(std::nullopt), 5);
    EXPECT_EQ(SpeakerVolume::heard(0), 0);
    EXPECT_EQ(SpeakerVolume::heard(12), 12); // outside 0-7, as it was stored
    EXPECT_EQ(SpeakerVolume::heard(SpeakerVolume::parse("x")), 5);
}

TEST(SpeakerVolume, WhatTheGameSetsIsClampedBeforeItIsStored) {
    struct Case {
        int64_t set, stored;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{4, 4}, Case{7, 7}, Case{8, 7},
                          Case{INT64_MIN, 0}, Case{INT64_MAX, 7}}) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(SpeakerVolume::toStore(c.set), c.stored);
    }
}

} // namespace
