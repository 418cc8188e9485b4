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
