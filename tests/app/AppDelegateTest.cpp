// AppDelegateTest.cpp — the delegate's two decisions that need no window: the zoom of a
// first start and the delay of the automatic click.
#include <gtest/gtest.h>

#include "AppDelegate.h"

TEST(AppDelegate, AFirstStartZoomsToTwoWhenTheDisplayHoldsIt) {
    struct Case {
        std::optional<SDL_Rect> usable;
        int64_t zoom;
    };
    const Case cases[] = {
        {SDL_Rect{0, 25, 1440, 875}, 2}, {SDL_Rect{0, 0, 1280, 700}, 1},
        {SDL_Rect{0, 0, 1024, 724}, 2},  {SDL_Rect{0, 0, 1023, 900}, 1},
        {SDL_Rect{0, 0, 1024, 723}, 1},  {std::nullopt, 2}, // no display at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usable ? std::to_string(c.usable->w) + " x " + std::to_string(c.usable->h)
                              : "none");
        EXPECT_EQ(AppDelegate::zoomForDisplay(c.usable), c.zoom);
    }
}

TEST(AppDelegate, TheAutomaticClickWaitsTheGivenSecondsOrOne) {
    struct Case {
        const char* text;
        double seconds;
    };
    const Case cases[] = {{"2.5", 2.5}, {"3", 3.0},  {"0", 0.0},   {"word", 1.0}, {"", 1.0},
                          {"2s", 1.0},  {" 2", 1.0}, {"inf", 1.0}, {"nan", 1.0},  {"-1", -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AppDelegate::autoClickDelay(c.text), c.seconds);
    }
}

// The loop's pass keeps time with the toolbox's ticks, which count whole sixtieths of a
// second from the toolbox's making.
TEST(AppDelegate, ThePassGoesToTheNextTickBoundaryNeverBackAndNeverCatchingUp) {
    using Clock = AppDelegate::Clock;
    const Clock::time_point origin{std::chrono::seconds(1000)};
    const auto tick = std::chrono::duration_cast<Clock::duration>(AppDelegate::tickPeriod);
    struct Case {
        Clock::duration after;
        Clock::duration expected;
    };
    const Case cases[] = {
        {Clock::duration(0), Clock::duration(0)}, // on a boundary: that one
        {Clock::duration(1), tick},               // just past: the next
        {tick - Clock::duration(1), tick},
        {tick * 600 + Clock::duration(5), tick * 601},       // after a stall: the next to come
        {-std::chrono::milliseconds(5), Clock::duration(0)}, // before the origin: tick 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after.count());
        EXPECT_EQ(AppDelegate::tickAfter(origin, origin + c.after), origin + c.expected);
    }
    EXPECT_EQ(tick, std::chrono::nanoseconds(16'666'666));
}
