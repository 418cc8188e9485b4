// PictureOverlaysTest.cpp — the drawn cursors, kept inside their pin, and the About box.
#include <gtest/gtest.h>

#include <vector>

#include "host/PictureOverlays.h"

namespace {
// A set bit is a black pixel, so a buffer of zero bits is a white screen.
bool black(const Screen::Bits& bits, int64_t h, int64_t v) {
    return screenbits::test(bits, screenbits::index(h, v));
}

// The left half black, the right half white.
Screen::Bits halfBlack() {
    Screen::Bits bits{};
    // The span's end is exclusive: columns 0 to 255 turn black and 256 is the first white one.
    for (int64_t v = 0; v < Screen::height; ++v) screenbits::fillSpan(bits, v, 0, 256, true);
    return bits;
}
} // namespace

TEST(PictureOverlays, ClampKeepsTheCursorInsideThePinBoundsIncluded) {
    // Both pins include their right and bottom edges, so 511 and 341, the last column and row, are
    // still allowed.
    const Rect screenPin(0, 0, 511, 341);
    const Rect band(0, 0, 511, 290);
    EXPECT_EQ(clampToPin(Point(2000, 100), screenPin), Point(511, 100));
    EXPECT_EQ(clampToPin(Point(-40, -5), screenPin), Point(0, 0));
    EXPECT_EQ(clampToPin(Point(511, 341), screenPin), Point(511, 341));
    // Each axis is clamped by itself: v comes down from 320 to 290 while h stays 300.
    EXPECT_EQ(clampToPin(Point(300, 320), band), Point(300, 290));
}

TEST(PictureOverlays, TheCrossInvertsWhatLiesUnderIt) {
    Screen::Bits bits = halfBlack();
    // The hot spot is the cursor's column 8 and row 8, so column 0 falls on h 248.
    drawCursor(bits, CursorKind::cross, Point(256, 100)); // hot spot on the border column
    // Its horizontal bar (rows 7 and 8 of the cursor) runs from h 248 to 263 on v 99-100.
    for (int64_t h = 248; h < 264; ++h) {
        SCOPED_TRACE(h);
        EXPECT_EQ(black(bits, h, 100), h >= 256) << "inverted: white on black, black on white";
        EXPECT_EQ(black(bits, h, 99), h >= 256);
        // The vertical bar crosses row 101 at these two columns and inverts them, so they are left
        // out here.
        if (h != 255 && h != 256) {
            EXPECT_EQ(black(bits, h, 101), h < 256) << "beside the vertical bar nothing changes";
        }
    }
    // Its vertical bar covers columns 7 and 8 of the cursor: h 255 and 256.
    EXPECT_FALSE(black(bits, 255, 93));
    EXPECT_TRUE(black(bits, 256, 93));
    // One column left of the bar, the background keeps its black.
    EXPECT_TRUE(black(bits, 254, 93));
}

TEST(PictureOverlays, TheArrowIsBlackWithAWhiteOutlineAtItsHotSpot) {
    // Unlike the cross, the arrow paints fixed colours, so its pixels must come out the same on
    // both backgrounds.
    for (const bool onBlack : {true, false}) {
        SCOPED_TRACE(onBlack ? "on black" : "on white");
        Screen::Bits bits{};
        if (onBlack) bits.fill(0xFF);
        drawCursor(bits, CursorKind::arrow, Point(100, 50));
        EXPECT_TRUE(black(bits, 100, 50)) << "the hot spot (1, 1) is the tip";
        EXPECT_FALSE(black(bits, 99, 49)) << "outline above and left of the tip";
        EXPECT_FALSE(black(bits, 99, 50));
        EXPECT_TRUE(black(bits, 104, 55)) << "inside the arrow";
        EXPECT_FALSE(black(bits, 106, 55)) << "its outline on the right";
        EXPECT_EQ(black(bits, 110, 50), onBlack) << "outside the mask nothing changes";
    }
}

TEST(PictureOverlays, CursorsAreCutOffAtTheScreenEdges) {
    for (const CursorKind kind : {CursorKind::arrow, CursorKind::cross}) {
        // The last two points lie off the screen: at h -7 the cross spans -15 to 0, which leaves
        // one column to draw.
        for (const Point at : {Point(0, 0), Point(511, 341), Point(-7, 340), Point(515, -8)}) {
            SCOPED_TRACE(std::to_string(at.h) + "," + std::to_string(at.v));
            Screen::Bits bits{};
            drawCursor(bits, kind, at); // must not write outside the picture
            if (kind == CursorKind::cross && at == Point(511, 341)) {
                EXPECT_TRUE(black(bits, 511, 341)) << "the cross's centre on the last pixel";
            }
        }
    }
}

TEST(PictureOverlays, TheAboutBoxCoversOnlyItsRectangleWithAFramedWhiteBoxAndItsText) {
    const std::string_view lines[] = {"Kiv Tesmarok 1.0", "", "Aim with the mouse."};
    const Rect box = aboutBoxRect(lines);
    // The right edge is exclusive, and an odd spare column goes to the right: a width of 301
    // leaves 211, so left is 105, right 406 and the sum 511.
    EXPECT_EQ(box.left + box.right, Screen::width - (Screen::width - box.width()) % 2) << "centred";
    // Three lines of 16 rows, the empty one included, plus 14 above and below: 76.
    EXPECT_EQ(box.height(), 3 * 16 + 2 * 14);
    Screen::Bits bits = halfBlack();
    const Screen::Bits before = bits;
    drawAboutBox(bits, lines);
    int64_t inked = 0;
    for (int64_t v = 0; v < Screen::height; ++v)
        for (int64_t h = 0; h < Screen::width; ++h) {
            const int64_t i = screenbits::index(h, v);
            if (!box.contains(Point(h, v))) {
                ASSERT_EQ(screenbits::test(bits, i), screenbits::test(before, i)) << h << "," << v;
                continue;
            }
            // Distance to the nearest side, 0 on the outermost ring of pixels.
            const int64_t edge =
                std::min({h - box.left, box.right - 1 - h, v - box.top, box.bottom - 1 - v});
            // A one-pixel line, two white pixels, then a two-pixel line.
            const bool frame = edge == 0 || edge == 3 || edge == 4;
            // Rings 0 to 5 must match exactly, ring 5 being white; further in, black pixels are
            // only counted, so the test doesn't depend on the letters' shapes.
            if (edge <= 5)
                ASSERT_EQ(screenbits::test(bits, i), frame) << h << "," << v;
            else if (screenbits::test(bits, i))
                ++inked;
        }
    EXPECT_GT(inked, 100) << "the text is drawn inside";
    // The empty second line leaves its band white across the box.
    for (int64_t h = box.left + 6; h < box.right - 6; ++h)
        EXPECT_FALSE(black(bits, h, box.top + 14 + 16 + 8)) << h;
}
