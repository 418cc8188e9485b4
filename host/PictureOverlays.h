// ScreenPicture.h — the picture the window shows, apart from any window system: the
// game's two cursors and the About box drawn into a copy of the frame buffer, the expansion to
// 32-bit pixels, the whole-number scaling and centring, the mapping of window positions back to
// screen points, and the check that decides when a redraw is due.
//
// The cursor lives only in the displayed picture (and in captures of it), never in the
// game's frame buffer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "quickdraw/Screen.h"
#include "toolbox/MacHost.h"

// A 16 x 16 cursor: top row first, most significant bit leftmost.
struct CursorImage {
    std::array<uint16_t, 16> data;
    std::array<uint16_t, 16> mask;
    int64_t hotRow; // the pixel placed at the mouse position
    int64_t hotColumn;
};

const CursorImage& cursorImage(CursorKind kind);

// The mouse position kept inside the pin rectangle, its bottom and right included.
Point clampToPin(Point p, const Rect& pin);

// Draws the cursor with its hot spot at `at` into one-bit pixels (1 = black): where the
// mask is set the data bit is painted, where only the data bit is set the pixel is
// inverted. The parts off the screen are cut off.
void drawCursor(Screen::Bits& bits, CursorKind kind, Point at);

// The About box: the lines of text centred on the screen in a white box with the
// classic alert's double black frame. The host draws it over the picture it shows, never
// into the game's frame buffer.
Rect aboutBoxRect(std::span<const std::string_view> lines);
void drawAboutBox(Screen::Bits& bits, std::span<const std::string_view> lines);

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

// Decides, on every pass of the refresh loop, whether the picture must be redrawn: when
// the frame buffer changed, or the cursor's kind or clamped position did.
class RefreshCheck {
public:
    bool due(int64_t changeCount, CursorKind kind, Point cursorAt);
    // The next check is due whatever it sees (the window was exposed, resized or left).
    void invalidate() { lastCursor.reset(); }

private:
    struct Shown {
        CursorKind kind;
        Point at;
    };
    int64_t lastChange = -1;
    std::optional<Shown> lastCursor;
};
