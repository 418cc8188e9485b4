// QuickDrawTest.cpp — patterns, clipping and change counting, Bresenham lines and text
// through ports.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "quickdraw/QuickDraw.h"

namespace {

struct Canvas {
    Screen screen;
    GrafPort port{Rect(0, 0, 512, 342), Point(0, 0)};
    QuickDraw qd{screen, port};
};

// Pixels come back as (h, v) pairs in screen coordinates, whatever the port's origin is. The right
// and bottom edges are left out, so Rect(0, 0, 4, 4) reads 16 pixels.
std::set<std::pair<int64_t, int64_t>> blackPixels(const Screen& screen, const Rect& area) {
    std::set<std::pair<int64_t, int64_t>> out;
    for (int64_t v = area.top; v < area.bottom; ++v)
        for (int64_t h = area.left; h < area.right; ++h)
            if (screen.pixel(h, v)) out.insert({h, v});
    return out;
}

} // namespace

TEST(QuickDraw, GrayFollowsTheLocalCoordinatesOfThePort) {
    Canvas c;
    c.qd.fillRect(Rect(0, 0, 2, 2), Pat::gray);
    EXPECT_EQ(blackPixels(c.screen, Rect(0, 0, 4, 4)),
              (std::set<std::pair<int64_t, int64_t>>{{0, 0}, {1, 1}}));

    Canvas shifted;
    // Local (0, 0) now lands on screen (1, 0) and must be black, though the first canvas left that
    // pixel white. A pattern anchored to the screen would fail here.
    shifted.port.origin = Point(1, 0);
    shifted.qd.fillRect(Rect(0, 0, 2, 2), Pat::gray);
    EXPECT_EQ(blackPixels(shifted.screen, Rect(0, 0, 4, 4)),
              (std::set<std::pair<int64_t, int64_t>>{{1, 0}, {2, 1}}));
}

TEST(QuickDraw, FillOutsideThePortCountsNoChangeButALineAlwaysDoes) {
    Canvas c;
    c.port.portRect = Rect(0, 0, 100, 100);
    c.qd.fillRect(Rect(200, 200, 300, 300), Pat::black);
    EXPECT_EQ(c.screen.changeCount(), 0);
    c.qd.moveTo(200, 200);
    c.qd.lineTo(300, 300);
    EXPECT_EQ(c.screen.changeCount(), 1);
    EXPECT_TRUE(blackPixels(c.screen, Rect(0, 0, 512, 342)).empty());
}

TEST(QuickDraw, FillsClipToThePortAndTheScreen) {
    Canvas c;
    c.port.portRect = Rect(0, 0, 10, 10);
    // The port covers columns 505 to 514 and rows 338 to 347, but the screen ends at column 511
    // and row 341, which leaves 7 columns by 4 rows.
    c.port.origin = Point(505, 338);
    c.qd.fillRect(Rect(-5, -5, 50, 50), Pat::black);
    EXPECT_EQ(blackPixels(c.screen, Rect(0, 0, 512, 342)).size(), 7u * 4u);
    c.qd.backPat(Pat::white);
    c.qd.eraseRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(blackPixels(c.screen, Rect(0, 0, 512, 342)).empty());
}

TEST(QuickDraw, LinesPlotBothEndsInEveryOctant) {
    struct Case {
        int64_t x0, y0, x1, y1;
        std::vector<std::pair<int64_t, int64_t>> pixels;
    };
    const std::vector<Case> cases = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {1, 3, 0, 0, {{1, 3}, {1, 2}, {0, 1}, {0, 0}}},
        {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {3, 0, 0, 2, {{3, 0}, {2, 1}, {1, 1}, {0, 2}}},
        {0, 0, 0, 0, {{0, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x0 << "," << k.y0 << " -> " << k.x1 << "," << k.y1);
        Canvas c;
        c.port.origin = Point(10, 10);
        c.qd.moveTo(k.x0, k.y0);
        c.qd.lineTo(k.x1, k.y1);
        std::set<std::pair<int64_t, int64_t>> expected;
        // The cases are written in local coordinates and the origin moves each pixel, so local (2,
        // 1) is looked for at (12, 11).
        for (auto [h, v] : k.pixels) expected.insert({h + 10, v + 10});
        EXPECT_EQ(blackPixels(c.screen, Rect(0, 0, 30, 30)), expected);
        EXPECT_EQ(c.port.pnLoc, Point(k.x1, k.y1));
    }
}

TEST(QuickDraw, LineJustOutsideTheWindowPortIsNotDrawn) {
    Canvas c;
    c.port.portRect = Rect(0, 0, 510, 24);
    c.port.origin = Point(1, 317);
    // Local h of -1 is screen column 0, which does exist, so the port's left edge alone has to
    // stop this pixel.
    c.qd.moveTo(-1, 0);
    c.qd.lineTo(-1, 0);
    EXPECT_FALSE(c.screen.pixel(0, 317));
    EXPECT_EQ(c.screen.changeCount(), 1);
}

TEST(QuickDraw, TextModesAndPenAdvance) {
    Canvas c;
    c.qd.fillRect(Rect(0, 0, 200, 40), Pat::black);
    c.qd.textMode(3);
    c.qd.moveTo(10, 20);
    c.qd.drawString("88");
    EXPECT_EQ(c.port.pnLoc.h, 10 + c.qd.stringWidth("88"));
    const auto black = blackPixels(c.screen, Rect(0, 0, 200, 40));
    EXPECT_LT(black.size(), 200u * 40u); // white ink on black

    // In the default mode on a white screen the same text blackens just the pixels that mode 3
    // whitened, so the two black counts add up to 8000.
    Canvas plain;
    plain.qd.moveTo(10, 20);
    plain.qd.drawString("88");
    EXPECT_EQ(blackPixels(plain.screen, Rect(0, 0, 200, 40)).size(), 200u * 40u - black.size());
}

TEST(QuickDraw, SizeZeroMeansTwelveAndOtherSizesMayDifferByOne) {
    Canvas c;
    c.qd.textSize(0);
    const int64_t atZero = c.qd.stringWidth("Hello");
    c.qd.textSize(12);
    EXPECT_EQ(c.qd.stringWidth("Hello"), atZero);
    c.qd.textSize(18);
    c.qd.moveTo(0, 100);
    // Measured before drawing. The pen starts at h 0, so pnLoc.h afterwards is the drawn width
    // itself.
    const int64_t measured = c.qd.stringWidth("Hello world");
    c.qd.drawString("Hello world");
    EXPECT_LE(std::abs(c.port.pnLoc.h - measured), 1);
}

TEST(QuickDraw, EachDrawingCallCountsOneChange) {
    Canvas c;
    c.qd.fillRect(Rect(0, 0, 10, 10), Pat::black);
    c.qd.moveTo(0, 0);
    c.qd.lineTo(5, 5);
    c.qd.moveTo(0, 30);
    c.qd.drawString("abc");
    EXPECT_EQ(c.screen.changeCount(), 3);
}
