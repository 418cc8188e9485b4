// WindowsTest.cpp — the window strip, the rounded push buttons in their three looks and
// tracking a press.
#include <gtest/gtest.h>

#include "quickdraw/Spans.h"
#include "support/World.h"

namespace {

constexpr Rect buttonRect = Rect(20, 2, 90, 22);

// Screen pixel of a window-port local point.
bool localPixel(World& w, int64_t h, int64_t v) { return w.screen.pixel(h + 1, v + 317); }

} // namespace

TEST(Windows, RoundedSpansOfAButton) {
    const std::vector<Span> spans = roundRectSpans(buttonRect, 16);
    ASSERT_EQ(spans.size(), 20u);
    const int64_t insets[] = {5, 3, 2, 1, 1, 0, 0};
    for (size_t d = 0; d < 7; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(spans[d].left, 20 + insets[d]);
        EXPECT_EQ(spans[d].right, 90 - insets[d]);
        EXPECT_EQ(spans[19 - d].left, 20 + insets[d]); // symmetric top and bottom
    }
}

TEST(Windows, NewControlWaitsForTheFirstPaint) {
    World w;
    w.tb.newWindow();
    const int64_t afterFrame = w.screen.changeCount();
    w.tb.newControl(buttonRect, "123456");
    EXPECT_EQ(w.screen.changeCount(), afterFrame);
    EXPECT_TRUE(w.screen.pixel(100, 330)); // still the black frame
    Toolbox::EventRecord e;
    ASSERT_TRUE(w.tb.getNextEvent(e));
    EXPECT_EQ(e.what, Toolbox::updateEvt);
    EXPECT_FALSE(w.screen.pixel(200, 330)); // the window's inside is white
    EXPECT_TRUE(w.screen.pixel(0, 330));    // the frame stays
    EXPECT_TRUE(w.screen.pixel(511, 341));
    EXPECT_TRUE(localPixel(w, 25, 2)); // the button's top row
}

TEST(Windows, ButtonOutlineAndTitlePlacement) {
    World w;
    Toolbox::Control& c = w.tb.newControl(buttonRect, "123456"); // 48 pixels wide
    ASSERT_EQ(w.tb.qd.font.width("123456", 12, Style()), 48);
    for (int64_t h = 25; h < 85; ++h) EXPECT_TRUE(localPixel(w, h, 2)) << h;
    EXPECT_FALSE(localPixel(w, 24, 2));
    EXPECT_TRUE(localPixel(w, 20, 7));
    EXPECT_TRUE(localPixel(w, 89, 7));
    EXPECT_FALSE(localPixel(w, 21, 7));
    EXPECT_FALSE(localPixel(w, 88, 7));
    // The title's pen starts at local (h 31, v 16): ink lies in columns 31..78 above the baseline.
    bool inkLeftOfPen = false, inkInTitle = false;
    for (int64_t v = 4; v <= 16; ++v) {
        for (int64_t h = 23; h < 31; ++h) inkLeftOfPen |= localPixel(w, h, v);
        for (int64_t h = 31; h < 79; ++h) inkInTitle |= localPixel(w, h, v);
    }
    EXPECT_FALSE(inkLeftOfPen);
    EXPECT_TRUE(inkInTitle);
    EXPECT_EQ(c.hilite, 0);
}

TEST(Windows, HiliteRedrawsOnlyOnChangeAndGreysTheInactiveButton) {
    World w;
    Toolbox::Control& c = w.tb.newControl(buttonRect, "123456");
    const int64_t before = w.screen.changeCount();
    w.tb.hiliteControl(c, 0);
    EXPECT_EQ(w.screen.changeCount(), before);
    w.tb.hiliteControl(c, 255);
    const int64_t once = w.screen.changeCount();
    w.tb.hiliteControl(c, 255);
    EXPECT_EQ(w.screen.changeCount(), once);
    // Pixels whose (h XOR v) is odd are cleared inside the button; the outline stays.
    for (int64_t v = 4; v <= 19; ++v)
        for (int64_t h = 22; h <= 87; ++h)
            if (((h ^ v) & 1) != 0) {
                EXPECT_FALSE(localPixel(w, h, v)) << h << "," << v;
            }
    EXPECT_TRUE(localPixel(w, 25, 2));
}

TEST(Windows, TrackingAReleasedPressOverTheButtonSelectsIt) {
    World w;
    Toolbox::Control& c = w.tb.newControl(buttonRect, "123456");
    w.host->at(0, ScriptHost::click(Point(50 + 1, 10 + 317)));
    w.host->idle();
    const int64_t before = w.screen.changeCount();
    EXPECT_EQ(w.tb.trackControl(c), Toolbox::inButton);
    EXPECT_EQ(c.hilite, 0);
    EXPECT_FALSE(w.tb.button()); // the click was used up
    // Drawn twice, pressed then normal: body, title and inversion, then body and title.
    EXPECT_EQ(w.screen.changeCount() - before, 5);
    EXPECT_TRUE(localPixel(w, 25, 2));
}

TEST(Windows, TrackingOutsideTheButtonReturnsZero) {
    World w;
    Toolbox::Control& c = w.tb.newControl(buttonRect, "123456");
    w.host->at(0, ScriptHost::moveMouse(Point(300, 330)));
    w.host->idle();
    EXPECT_EQ(w.tb.trackControl(c), 0);
    EXPECT_EQ(c.hilite, 0);
}

TEST(Windows, PressedLookIsTheNegative) {
    World w;
    Toolbox::Control& c = w.tb.newControl(buttonRect, "123456");
    const std::vector<std::string> normal = w.screen.dump(buttonRect.offsetBy(Point(1, 317)));
    w.tb.hiliteControl(c, 10);
    const std::vector<std::string> pressed = w.screen.dump(buttonRect.offsetBy(Point(1, 317)));
    const std::vector<Span> spans = roundRectSpans(buttonRect, 16);
    for (const Span& s : spans)
        for (int64_t h = s.left; h < s.right; ++h)
            EXPECT_NE(normal[static_cast<size_t>(s.v - 2)][static_cast<size_t>(h - 20)],
                      pressed[static_cast<size_t>(s.v - 2)][static_cast<size_t>(h - 20)]);
}
