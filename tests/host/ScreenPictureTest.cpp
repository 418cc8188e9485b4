// ScreenPictureTest.cpp — mouse mapping, layout, the drawn cursors, pixel expansion and
// the refresh check.
#include <gtest/gtest.h>

#include <vector>

#include "host/ScreenPicture.h"

namespace {
// A set bit is a black pixel, so a false result below means white, not "nothing drawn".
bool black(const Screen::Bits& bits, int64_t h, int64_t v) {
    return screenbits::test(bits, screenbits::index(h, v));
}

// The left half black, the right half white.
Screen::Bits halfBlack() {
    Screen::Bits bits{};
    // The span's end is exclusive: column 255 is the last black one and 256 the first white one, a
    // border the cursor and About box tests rely on.
    for (int64_t v = 0; v < Screen::height; ++v) screenbits::fillSpan(bits, v, 0, 256, true);
    return bits;
}
} // namespace

TEST(ScreenPicture, LayoutFitsTheLargestWholeScaleCentred) {
    struct Case {
        int64_t width, height;
        Layout expected;
    };
    // The smaller of the two whole quotients wins, and half of what is left over becomes the
    // offset. For 2560 x 1440 the width would allow 5 but the height only 4, which leaves (2560 -
    // 2048) / 2 = 256 and (1440 - 1368) / 2 = 36. In 1023 x 684 one missing column drops the scale
    // to 1, and the odd remainder 511 halves to 255.
    const Case cases[] = {
        {512, 342, {1, 0, 0}},      {1024, 684, {2, 0, 0}},     {1023, 684, {1, 255, 171}},
        {1920, 1080, {3, 192, 27}}, {2560, 1440, {4, 256, 36}}, {1280, 1024, {2, 128, 170}},
        {300, 200, {1, -106, -71}}, // smaller than the screen: still 1, overhanging
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(fitLayout(c.width, c.height), c.expected);
    }
}

// The offset is subtracted before the division by the scale, and the division must floor. C++
// integer division truncates towards zero, so -1 / 2 would give 0 and a pointer just outside the
// picture would seem to be on its first column.
TEST(ScreenPicture, WindowPositionsMapToScreenPointsRoundedDown) {
    struct Case {
        int64_t x, y;
        Layout layout;
        Point expected;
    };
    const Case cases[] = {
        {101, 51, {2, 0, 0}, Point(50, 25)},
        {0, 0, {2, 0, 0}, Point(0, 0)},
        {1023, 683, {2, 0, 0}, Point(511, 341)},
        {1024, 684, {2, 0, 0}, Point(512, 342)}, // beyond the picture: not clipped
        {-1, -1, {2, 0, 0}, Point(-1, -1)},      // left of and above it: towards minus infinity
        {-3, 5, {2, 0, 0}, Point(-2, 2)},
        {511, 341, {1, 0, 0}, Point(511, 341)},
        {192, 27, {3, 192, 27}, Point(0, 0)}, // fullscreen: less the offset first
        {191, 26, {3, 192, 27}, Point(-1, -1)},
        {194, 30, {3, 192, 27}, Point(0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(screenPoint(c.x, c.y, c.layout), c.expected);
    }
}

// The pin's right and bottom are positions the cursor may take, unlike the exclusive right and
// bottom edges of the About box's rectangle further down. Each axis is clamped alone: in the band,
// v 320 becomes 290 while h stays 300.
TEST(ScreenPicture, ClampKeepsTheCursorInsideThePinBoundsIncluded) {
    const Rect screenPin(0, 0, 511, 341);
    const Rect band(0, 0, 511, 290);
    EXPECT_EQ(clampToPin(Point(2000, 100), screenPin), Point(511, 100));
    EXPECT_EQ(clampToPin(Point(-40, -5), screenPin), Point(0, 0));
    EXPECT_EQ(clampToPin(Point(511, 341), screenPin), Point(511, 341));
    EXPECT_EQ(clampToPin(Point(300, 320), band), Point(300, 290));
}

TEST(ScreenPicture, TheCrossInvertsWhatLiesUnderIt) {
    Screen::Bits bits = halfBlack();
    drawCursor(bits, CursorKind::cross, Point(256, 100)); // hot spot on the border column
    // Its horizontal bar (rows 7 and 8 of the cursor) runs from h 248 to 263 on v 99-100.
    for (int64_t h = 248; h < 264; ++h) {
        SCOPED_TRACE(h);
        EXPECT_EQ(black(bits, h, 100), h >= 256) << "inverted: white on black, black on white";
        EXPECT_EQ(black(bits, h, 99), h >= 256);
        // Columns 255 and 256 belong to the vertical bar, which also crosses row 101, so they are
        // inverted there and left out of this check.
        if (h != 255 && h != 256) {
            EXPECT_EQ(black(bits, h, 101), h < 256) << "beside the vertical bar nothing changes";
        }
    }
    // Its vertical bar covers columns 7 and 8 of the cursor: h 255 and 256.
    EXPECT_FALSE(black(bits, 255, 93));
    // Row 93 is above the horizontal bar, so only the vertical bar can have changed these pixels;
    // column 254 beside it keeps its black.
    EXPECT_TRUE(black(bits, 256, 93));
    EXPECT_TRUE(black(bits, 254, 93));
}

TEST(ScreenPicture, TheArrowIsBlackWithAWhiteOutlineAtItsHotSpot) {
    // Both backgrounds are needed: on white a missing outline would go unnoticed, and on black a
    // missing tip or body would.
    for (const bool onBlack : {true, false}) {
        SCOPED_TRACE(onBlack ? "on black" : "on white");
        Screen::Bits bits{};
        if (onBlack) bits.fill(0xFF);
        drawCursor(bits, CursorKind::arrow, Point(100, 50));
        // With the hot spot at (1, 1), the cursor's own top-left pixel lands on (99, 49), so (104,
        // 55) is its column 5, row 6.
        EXPECT_TRUE(black(bits, 100, 50)) << "the hot spot (1, 1) is the tip";
        EXPECT_FALSE(black(bits, 99, 49)) << "outline above and left of the tip";
        EXPECT_FALSE(black(bits, 99, 50));
        EXPECT_TRUE(black(bits, 104, 55)) << "inside the arrow";
        EXPECT_FALSE(black(bits, 106, 55)) << "its outline on the right";
        EXPECT_EQ(black(bits, 110, 50), onBlack) << "outside the mask nothing changes";
    }
}

TEST(ScreenPicture, CursorsAreCutOffAtTheScreenEdges) {
    for (const CursorKind kind : {CursorKind::arrow, CursorKind::cross}) {
        for (const Point at : {Point(0, 0), Point(511, 341), Point(-7, 340), Point(515, -8)}) {
            SCOPED_TRACE(std::to_string(at.h) + "," + std::to_string(at.v));
            Screen::Bits bits{};
            drawCursor(bits, kind, at); // must not write outside the picture
            // The cross's hot spot is its column 8, row 8, so most of it still fits here and the
            // centre falls on the corner pixel. The other combinations have no expectation of
            // their own; they only run the clipping.
            if (kind == CursorKind::cross && at == Point(511, 341)) {
                EXPECT_TRUE(black(bits, 511, 341)) << "the cross's centre on the last pixel";
            }
        }
    }
}

TEST(ScreenPicture, ExpansionGivesOpaqueBlackAndWhiteAndKeepsRowPadding) {
    Screen::Bits bits{};
    screenbits::set(bits, screenbits::index(0, 0));
    screenbits::set(bits, screenbits::index(511, 341));
    screenbits::set(bits, screenbits::index(9, 3));
    // Rows in the target start perRow pixels apart, not 512: (9, 3) is element 3 * 520 + 9 = 1569.
    // The eight extra pixels of each row belong to the caller.
    const int64_t perRow = 520; // a texture pitch wider than the picture
    std::vector<uint32_t> pixels(static_cast<size_t>(perRow * Screen::height), 0x12345678);
    expandToPixels(bits, pixels.data(), perRow);
    auto at = [&](int64_t h, int64_t v) { return pixels[static_cast<size_t>(v * perRow + h)]; };
    EXPECT_EQ(at(0, 0), blackPixel);
    EXPECT_EQ(at(1, 0), whitePixel);
    EXPECT_EQ(at(9, 3), blackPixel);
    EXPECT_EQ(at(8, 3), whitePixel);
    EXPECT_EQ(at(511, 341), blackPixel);
    EXPECT_EQ(at(512, 0), 0x12345678u) << "padding untouched";
    // This is the last element of the buffer, 341 * 520 + 519, so the padding after the final row
    // is checked too.
    EXPECT_EQ(at(519, 341), 0x12345678u);
}

// Each call is compared with the one before it, so the order of these lines matters: a due answer
// also makes the new values the ones to compare with next.
TEST(ScreenPicture, RefreshIsDueOnlyWhenThePictureOrTheCursorChanged) {
    RefreshCheck check;
    const Point p(10, 20);
    EXPECT_TRUE(check.due(0, CursorKind::arrow, p)) << "the first pass always draws";
    EXPECT_FALSE(check.due(0, CursorKind::arrow, p)) << "an idle screen with a still mouse";
    EXPECT_FALSE(check.due(0, CursorKind::arrow, p));
    EXPECT_TRUE(check.due(1, CursorKind::arrow, p)) << "the frame buffer changed";
    EXPECT_FALSE(check.due(1, CursorKind::arrow, p));
    EXPECT_TRUE(check.due(1, CursorKind::cross, p)) << "the cursor kind changed";
    EXPECT_TRUE(check.due(1, CursorKind::cross, Point(11, 20))) << "the cursor moved";
    EXPECT_FALSE(check.due(1, CursorKind::cross, Point(11, 20)));
    // The same values are asked again below, so only the invalidation can make them due.
    check.invalidate();
    EXPECT_TRUE(check.due(1, CursorKind::cross, Point(11, 20))) << "exposed or left";
}

TEST(ScreenPicture, TheAboutBoxCoversOnlyItsRectangleWithAFramedWhiteBoxAndItsText) {
    const std::string_view lines[] = {"Kiv Tesmarok 1.0", "", "Aim with the mouse."};
    const Rect box = aboutBoxRect(lines);
    // The left edge is rounded down when the spare width is odd. A box 201 wide would have left
    // 155 and right 356, whose sum 511 is 512 less the remainder 1.
    EXPECT_EQ(box.left + box.right, Screen::width - (Screen::width - box.width()) % 2) << "centred";
    // Three lines of 16 rows, the empty one included, plus 14 rows above and below: 76.
    EXPECT_EQ(box.height(), 3 * 16 + 2 * 14);
    Screen::Bits bits = halfBlack();
    const Screen::Bits before = bits;
    drawAboutBox(bits, lines);
    int64_t inked = 0;
    for (int64_t v = 0; v < Screen::height; ++v)
        for (int64_t h = 0; h < Screen::width; ++h) {
            const int64_t i = screenbits::index(h, v);
            if (!box.contains(Point(h, v))) {
                // An ASSERT ends the test at the first wrong pixel; an EXPECT could report up to
                // 175104 of them.
                ASSERT_EQ(screenbits::test(bits, i), screenbits::test(before, i)) << h << "," << v;
                continue;
            }
            // Distance to the nearest side, 0 on the outermost pixels; right and bottom are
            // exclusive, hence the - 1.
            const int64_t edge =
                std::min({h - box.left, box.right - 1 - h, v - box.top, box.bottom - 1 - v});
            // From the outside in: one black pixel, two white, two black, then at least one white
            // before any text may begin.
            const bool frame = edge == 0 || edge == 3 || edge == 4;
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
