// GeometryTest.cpp — argument order, half-open rectangles and the screen's bit layout.
#include <gtest/gtest.h>

#include "quickdraw/Screen.h"

// The values are all different, so any swapped pair of arguments shows. Rect takes left, top,
// right, bottom and Point takes h, v.
TEST(Geometry, ConstructorsTakeHorizontalFirst) {
    const Rect r(1, 2, 3, 4);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_EQ(r.right, 3);
    const Point p(5, 7);
    EXPECT_EQ(p.v, 7);
    EXPECT_EQ(p.h, 5);
}

// insetBy takes the horizontal amount first, here 2 from left and right and 1 from top and bottom.
// Right and bottom edges lie outside the rectangle, so 9 is the last coordinate inside.
TEST(Geometry, RectOperations) {
    const Rect r(0, 0, 10, 10);
    EXPECT_EQ(r.insetBy(2, 1), Rect(2, 1, 8, 9));
    EXPECT_TRUE(r.contains(Point(9, 9)));
    EXPECT_FALSE(r.contains(Point(0, 10)));
    EXPECT_FALSE(r.contains(Point(10, 0)));
    const Rect apart = r.intersection(Rect(20, 20, 30, 30));
    // The intersection is the larger of the left and top edges and the smaller of the right and
    // bottom ones, left as it is when they cross. Such an inverted result counts as empty.
    EXPECT_EQ(apart, Rect(20, 20, 10, 10));
    EXPECT_TRUE(apart.isEmpty());
}

// Flags combine as bits, 1 and 4 giving 5. The exclusive or drops the shared bold and leaves
// italic.
TEST(Geometry, StyleIsASetOfFlags) {
    Style s{Style::bold, Style::underline};
    EXPECT_EQ(s.rawValue, 5);
    EXPECT_TRUE(s.contains(Style::bold));
    EXPECT_FALSE(s.contains(Style::outline));
    s.remove(Style::bold);
    EXPECT_EQ(s, Style::underline);
    EXPECT_TRUE(Style::underline.isSubset(s | Style::shadow));
    EXPECT_EQ((Style::bold ^ Style{Style::bold, Style::italic}), Style::italic);
}

TEST(Screen, NewScreenIsWhiteAndOffScreenReadsWhite) {
    Screen screen;
    // The rectangle straddles the corner: columns 508-511 and rows 338-341 are on the screen, the
    // remaining two of each are beyond it.
    for (const std::string& row : screen.dump(Rect(508, 338, 514, 344))) EXPECT_EQ(row, "......");
    EXPECT_FALSE(screen.pixel(-1, 0));
    EXPECT_FALSE(screen.pixel(512, 0));
    EXPECT_FALSE(screen.pixel(0, 342));
}

TEST(Screen, LastPixelIsLowBitOfLastByte) {
    Screen screen;
    // Row 341 starts at byte 341 × 64 = 21824, and column 511 is in its byte 63, which gives
    // 21887.
    screen.draw([](Screen::Bits& b) { b[21887] = 0x01; });
    EXPECT_TRUE(screen.pixel(511, 341));
    EXPECT_FALSE(screen.pixel(510, 341));
    EXPECT_EQ(screen.dump(Rect(509, 341, 512, 342)), std::vector<std::string>{"..#"});
}

// draw counts calls, not altered pixels, and hands back what the callback returns.
TEST(Screen, EveryDrawCountsOneChangeEvenWhenNothingChanged) {
    Screen screen;
    screen.draw([](Screen::Bits&) {});
    EXPECT_EQ(screen.changeCount(), 1);
    const int answer = screen.draw([](Screen::Bits&) { return 42; });
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(screen.snapshot().changeCount, 2);
}

TEST(Screen, SnapshotIsACopy) {
    Screen screen;
    const Screen::Snapshot before = screen.snapshot();
    screen.draw([](Screen::Bits& b) { screenbits::set(b, screenbits::index(3, 2)); });
    EXPECT_EQ(before.bytes[2 * 64], 0);
    // Pixel (3, 2) is in the first byte of row 2. The leftmost pixel is the high bit, so column 3
    // is 0x10.
    EXPECT_EQ(screen.snapshot().bytes[2 * 64], 0x10);
}

// No height means no rows; no width still gives one empty string per row.
TEST(Screen, DumpOfDegenerateRects) {
    Screen screen;
    EXPECT_TRUE(screen.dump(Rect(0, 5, 10, 5)).empty());
    EXPECT_EQ(screen.dump(Rect(4, 0, 4, 2)), (std::vector<std::string>{"", ""}));
}

TEST(Screen, BitWritersSkipIndicesOffTheScreen) {
    Screen screen;
    screen.draw([](Screen::Bits& b) {
        screenbits::set(b, Screen::lastBitIndex + 1);
        screenbits::set(b, -1);
    });
    // The whole screen is searched, so an index that wrapped round to another pixel would show.
    for (const std::string& row : screen.dump(Rect(0, 0, 512, 342)))
        EXPECT_EQ(row.find('#'), std::string::npos);
}

// The spans cover a full row, part of a byte, a byte's last bit, one whole byte, ragged ends with
// whole bytes between, and nothing at all.
TEST(Screen, FillSpanMatchesPixelByPixel) {
    struct Case {
        int64_t h0, h1;
    };
    for (const Case& c :
         {Case{0, 512}, Case{3, 5}, Case{7, 8}, Case{8, 16}, Case{5, 300}, Case{9, 9}}) {
        SCOPED_TRACE(testing::Message() << c.h0 << ".." << c.h1);
        Screen screen;
        screen.draw([&](Screen::Bits& b) { screenbits::fillSpan(b, 4, c.h0, c.h1, true); });
        for (int64_t h = 0; h < 512; ++h) EXPECT_EQ(screen.pixel(h, 4), h >= c.h0 && h < c.h1) << h;
        // Clearing works on the same screen, so it has to undo exactly what was just set.
        screen.draw([&](Screen::Bits& b) { screenbits::fillSpan(b, 4, c.h0, c.h1, false); });
        for (int64_t h = 0; h < 512; ++h) EXPECT_FALSE(screen.pixel(h, 4)) << h;
    }
}
