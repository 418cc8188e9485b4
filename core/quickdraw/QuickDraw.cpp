// QuickDraw.cpp — fills, Bresenham lines and text through the current port.
#include "quickdraw/QuickDraw.h"

#include <cstdlib>
#include <cstring>

#include "quickdraw/SystemResources.h"

// Draws fills, lines and text into the shared frame buffer, taking pen, patterns, text settings
// and origin from the port that thePort points to at the time of the call. Coordinates arrive
// local to that port; adding its origin gives screen coordinates, which are then cut to clipRect.
// Pixels change only inside screen.draw, so one call is one locked change. Lines and text start at
// the pen and leave it moved, so successive calls continue from one another.
QuickDraw::QuickDraw(Screen& screen_, GrafPort& port)
    : screen(screen_), thePort(&port), font(SystemResources::chicago12) {}

void QuickDraw::moveTo(int64_t h, int64_t v) { thePort->pnLoc = Point(h, v); }
void QuickDraw::penPat(Pat pat) { thePort->pnPat = pat; }
void QuickDraw::backPat(Pat pat) { thePort->bkPat = pat; }
void QuickDraw::textMode(int64_t mode) { thePort->txMode = mode; }
void QuickDraw::textSize(int64_t size) { thePort->txSize = size; }
void QuickDraw::textFace(Style style) { thePort->txFace = style; }

// A port lying wholly off the screen gives an inverted rectangle here, for example left 600 and
// right 512, so callers must treat the result as possibly empty.
Rect QuickDraw::clipRect(const GrafPort& port) {
    const Rect r = port.portRect.offsetBy(port.origin);
    return Rect(std::max<int64_t>(0, r.left), std::max<int64_t>(0, r.top),
                std::min<int64_t>(Screen::width, r.right),
                std::min<int64_t>(Screen::height, r.bottom));
}

bool QuickDraw::patternInks(Pat pat, int64_t h, int64_t v) {
    switch (pat) {
    case Pat::white:
        return false;
    case Pat::black:
        return true;
    case Pat::gray:
        // Checkerboard by parity: (0,0) and (1,1) are inked, (1,0) and (0,1) are not.
        return ((h ^ v) & 1) == 0;
    }
    return false;
}

void QuickDraw::fillRect(const Rect& rect, Pat pat) {
    const GrafPort& port = *thePort;
    const Rect r = rect.offsetBy(port.origin).intersection(clipRect(port));
    // Returning before draw means that a fill clipped to nothing leaves the change count alone.
    if (r.isEmpty()) return;
    screen.draw([&](Screen::Bits& bits) {
        // Whole rows in black or white are one run of bytes: the playfield's clearing
        // then costs about what a memset of it does.
        if (pat != Pat::gray && r.left == 0 && r.right == Screen::width) {
            // Rows 10 to 12 (end excluded) start at byte 640 and take 128 bytes.
            std::memset(bits.data() + r.top * Screen::rowBytes, pat == Pat::black ? 0xFF : 0x00,
                        static_cast<size_t>((r.bottom - r.top) * Screen::rowBytes));
            return;
        }
        for (int64_t v = r.top; v < r.bottom; ++v) {
            // Gray is evaluated in local coordinates, so the checkerboard moves with the port's
            // origin and adjoining fills in one port line up.
            const int64_t localV = v - port.origin.v;
            if (pat != Pat::gray) {
                screenbits::fillSpan(bits, v, r.left, r.right, pat == Pat::black);
                continue;
            }
            for (int64_t h = r.left; h < r.right; ++h)
                screenbits::put(bits, screenbits::index(h, v),
                                patternInks(pat, h - port.origin.h, localV));
        }
    });
}

void QuickDraw::eraseRect(const Rect& rect) { fillRect(rect, thePort->bkPat); }

void QuickDraw::lineTo(int64_t h, int64_t v) {
    GrafPort& port = *thePort;
    int64_t x = port.pnLoc.h;
    int64_t y = port.pnLoc.v;
    // The pen takes the end point at once; x and y already hold the start.
    port.pnLoc = Point(h, v);
    const Rect clip = clipRect(port);
    const int64_t dx = std::abs(h - x);
    // dy is kept negative so that err can hold both distances in one sum. From (0,0) to (3,1),
    // dx=3, dy=-1 and err=2, and the loop plots (0,0), (1,0), (2,1), (3,1).
    const int64_t dy = -std::abs(v - y);
    const int64_t sx = x < h ? 1 : -1;
    const int64_t sy = y < v ? 1 : -1;
    int64_t err = dx + dy;
    screen.draw([&](Screen::Bits& bits) {
        for (;;) {
            const Point onScreen(x + port.origin.h, y + port.origin.v);
            // Clipping pixel by pixel leaves the error term untouched, so a partly hidden line
            // keeps its slope.
            if (clip.contains(onScreen))
                screenbits::put(bits, screenbits::index(onScreen.h, onScreen.v),
                                patternInks(port.pnPat, x, y));
            // Testing after plotting includes both ends, and a line of no length still draws one
            // pixel.
            if (x == h && y == v) break;
            const int64_t e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    });
}

void QuickDraw::drawString(std::string_view text) {
    GrafPort& port = *thePort;
    const int64_t size = port.txSize == 0 ? 12 : port.txSize;
    const Rect clip = clipRect(port);
    // In mode 3 the glyph pixels are cleared to white; every other mode sets them black.
    const bool clears = port.txMode == 3;
    const int64_t advance = screen.draw([&](Screen::Bits& bits) {
        return font.draw(text, size, port.txFace, port.pnLoc, [&](int64_t h, int64_t v) {
            const Point onScreen(h + port.origin.h, v + port.origin.v);
            if (clip.contains(onScreen))
                screenbits::put(bits, screenbits::index(onScreen.h, onScreen.v), !clears);
        });
    });
    port.pnLoc.h += advance;
}

// Applies the same size rule as drawString, 0 meaning 12, so that measuring and drawing agree.
int64_t QuickDraw::stringWidth(std::string_view text) const {
    const int64_t size = thePort->txSize == 0 ? 12 : thePort->txSize;
    return font.width(text, size, thePort->txFace);
}
