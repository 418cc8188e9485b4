// SpeakerVolumeTest.cpp — the volume both hosts keep: the default for nothing or a bad
// text or a stored value outside 0-7, and the clamp on what the game sets.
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

// A stored 1000 would play 140 times louder than full scale: what no key sets is 5.
TEST(SpeakerVolume, TheGameHearsWhatIsStoredWhenItIsOneOfZeroToSeven) {
    struct Case {
        std::optional<int64_t> stored;
        int64_t heard;
    };
    for (const Case& c :
         {Case{std::nullopt, 5}, Case{0, 0}, Case{7, 7}, Case{3, 3}, Case{8, 5}, Case{12, 5},
          Case{1000, 5}, Case{-1, 5}, Case{INT64_MIN, 5}, Case{SpeakerVolume::parse("x"), 5}}) {
        SCOPED_TRACE(c.stored.value_or(-999));
        EXPECT_EQ(SpeakerVolume::heard(c.stored), c.heard);
    }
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
