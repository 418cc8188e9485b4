// PictureScaling.h — the shown picture on a window or a page, apart from any window
// system: the expansion of the one-bit picture to 32-bit pixels, the whole-number
// scaling and centring, and the mapping of window positions back to screen points.
//
//   const Layout layout = fitLayout(windowWidth, windowHeight);
//   expandToPixels(picture, pixels, Screen::width);  screenPoint(x, y, layout)
#pragma once

#include <cstdint>

#include "quickdraw/Screen.h"

// One 32-bit ARGB pixel per screen pixel, rows of 512: black or white, opaque.
constexpr uint32_t blackPixel = 0xFF000000;
constexpr uint32_t whitePixel = 0xFFFFFFFF;
void expandToPixels(const Screen::Bits& bits, uint32_t* pixels, int64_t pixelsPerRow);

// Where the picture sits in an area: the largest whole-number scale that fits (at least
// 1), centred.
struct Layout {
    int64_t scale = 1;
    int64_t left = 0;
    int64_t top = 0;
    bool operator==(const Layout&) const = default;
};
Layout fitLayout(int64_t width, int64_t height);

// The screen point under a position in the area the layout was made for, rounded down;
// not clipped, so it lies off the screen for positions outside the picture.
Point screenPoint(int64_t x, int64_t y, const Layout& layout);
