// TickClockTest.cpp — the one rule of ticks: a moment's tick rounded down, a tick's start
// and middle, and the wait to the next tick, at the boundaries and far into a run.
#include "toolbox/TickClock.h"

#include <gtest/gtest.h>

namespace {

TEST(TickClock, AMomentBelongsToTheTickItFallsIn) {
    struct Case {
        double seconds;
        int64_t tick;
    };
    for (const Case& c : {Case{0.0, 0}, Case{0.999 / 60, 0}, Case{1.0 / 60, 1}, Case{1.0, 60},
                          Case{59.999, 3599}, Case{-0.001, -1}, Case{3600.0, 216'000}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TickClock::ticksIn(c.seconds), c.tick);
    }
}

// The middle of a tick reads back as that tick up to a month of ticks, which the start
// cannot promise: it is where a recorded clock puts its readings.
TEST(TickClock, TheMiddleOfATickReadsBackAsItsTickAndTheStartIsNeverLate) {
    constexpr int64_t month = 31LL * 24 * 3600 * TickClock::ticksPerSecond;
    for (int64_t tick = 0; tick < month; tick += 999'983) {
        SCOPED_TRACE(tick);
        ASSERT_EQ(TickClock::ticksIn(TickClock::middleOf(tick)), tick);
        ASSERT_GE(TickClock::ticksIn(TickClock::startOf(tick)), tick - 1);
        ASSERT_LT(TickClock::startOf(tick), TickClock::middleOf(tick));
    }
    EXPECT_EQ(TickClock::startOf(216'000), 3600.0);
}

TEST(TickClock, TheWaitEndsAtTheNextTicksStart) {
    struct Case {
        double seconds;
        double until;
    };
    for (const Case& c : {Case{0.0, 1.0 / 60}, Case{0.5 / 60, 0.5 / 60}, Case{1.0, 1.0 / 60},
                          Case{10.25 / 60, 0.75 / 60}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_NEAR(TickClock::untilNextTick(c.seconds), c.until, 1e-12);
        EXPECT_EQ(TickClock::ticksIn(c.seconds + TickClock::untilNextTick(c.seconds) + 1e-9),
                  TickClock::ticksIn(c.seconds) + 1);
    }
}

} // namespace

// A crafted recording's clock may say anything: the tick is still a defined number.
TEST(TickClock, AMomentNoCountHoldsIsHeldAtTheEnd) {
    struct Case {
        double seconds;
        int64_t tick;
    };
    const Case cases[] = {{1e18, INT64_MAX},
                          {-1e18, INT64_MIN},
                          {std::numeric_limits<double>::infinity(), INT64_MAX},
                          {-std::numeric_limits<double>::infinity(), INT64_MIN},
                          {std::numeric_limits<double>::quiet_NaN(), 0},
                          {1e15, 60'000'000'000'000'000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TickClock::ticksIn(c.seconds), c.tick);
    }
}
