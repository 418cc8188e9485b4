// PictureScalingTest.cpp — the whole-number layout, window positions mapped back to the
// screen, and the expansion to 32-bit pixels.
#include <gtest/gtest.h>

#include <vector>

#include "host/PictureScaling.h"

TEST(PictureScaling, LayoutFitsTheLargestWholeScaleCentred) {
    struct Case {
        int64_t width, height;
        Layout expected;
    };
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

TEST(PictureScaling, WindowPositionsMapToScreenPointsRoundedDown) {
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

TEST(PictureScaling, ExpansionGivesOpaqueBlackAndWhiteAndKeepsRowPadding) {
    Screen::Bits bits{};
    screenbits::set(bits, screenbits::index(0, 0));
    screenbits::set(bits, screenbits::index(511, 341));
    screenbits::set(bits, screenbits::index(9, 3));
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
    EXPECT_EQ(at(519, 341), 0x12345678u);
}
