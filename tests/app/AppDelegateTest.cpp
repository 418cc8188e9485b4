// AppDelegateTest.cpp — the delegate's two decisions that need no window: the zoom of a
// first start and the loop's tick boundaries.
#include <gtest/gtest.h>

#include "app/AppDelegate.h"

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

// A stored Zoom=2 on a 640 x 480 screen is shown at 1, so the window and its buttons stay
// on the screen.
TEST(AppDelegate, AStoredZoomIsShownOnlyWhenTheDisplayHoldsIt) {
    struct Case {
        std::optional<int64_t> stored;
        int64_t largest, shown;
    };
    const Case cases[] = {{2, 2, 2}, {2, 1, 1}, {1, 2, 1}, {1, 1, 1}, {std::nullopt, 2, 2},
                          {3, 1, 1}, {-2, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(0) * 10 + c.largest);
        EXPECT_EQ(AppDelegate::zoomToShow(c.stored, c.largest), c.shown);
    }
}

// The loop's pass keeps time with the toolbox's ticks, which count whole sixtieths of a
// second from the toolbox's making: the boundaries are the tick clock's, rounded up to
// the nanosecond, so an hour of them ends on the hour instead of drifting early.
TEST(AppDelegate, ThePassGoesToTheNextTickBoundaryNeverBackAndNeverCatchingUp) {
    using Clock = AppDelegate::Clock;
    using std::chrono::nanoseconds;
    using std::chrono::seconds;
    const Clock::time_point origin{seconds(1000)};
    struct Case {
        Clock::duration after;
        Clock::duration expected;
    };
    const Case cases[] = {
        {nanoseconds(0), nanoseconds(0)},                   // on a boundary: that one
        {nanoseconds(1), nanoseconds(16'666'667)},          // just past: the next
        {nanoseconds(16'666'666), nanoseconds(16'666'667)}, // just before it
        {nanoseconds(16'666'667), nanoseconds(16'666'667)},
        {seconds(10) + nanoseconds(5), nanoseconds(10'016'666'667)}, // after a stall: the next
        {seconds(3600) - nanoseconds(1), seconds(3600)},             // tick 216,000, on the hour
        {seconds(3600), seconds(3600)},
        {-std::chrono::milliseconds(5), nanoseconds(0)}, // before the origin: tick 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after.count());
        EXPECT_EQ(AppDelegate::tickAfter(origin, origin + c.after), origin + c.expected);
    }
}
