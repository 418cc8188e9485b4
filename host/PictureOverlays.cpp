// PictureOverlays.cpp — the cursor and the About box, drawn over the shown picture.
#include "host/PictureOverlays.h"

#include <algorithm>

#include "quickdraw/Font.h"
#include "quickdraw/SystemResources.h"

namespace {
constexpr int64_t aboutLineHeight = 16;
constexpr int64_t aboutMargin = 14; // from the frame to the text, each side

const Font& systemFont() {
    // Built on first use and then shared, so aboutBoxRect measures with the same font that
    // drawAboutBox draws with.
    static const Font font(SystemResources::chicago12);
    return font;
}

void fillBox(Screen::Bits& bits, const Rect& r, bool black) {
    // Rows run from top up to but not including bottom; the clipping keeps the fill on the screen
    // when the box is larger than it.
    for (int64_t v = std::max<int64_t>(r.top, 0); v < std::min(r.bottom, Screen::height); ++v)
        screenbits::fillSpan(bits, v, std::max<int64_t>(r.left, 0),
                             std::min(r.right, Screen::width), black);
}

} // namespace

Point clampToPin(Point p, const Rect& pin) {
    // With a pin from 100 to 200, a position of 250 becomes 200 and one of 40 becomes 100.
    return Point(std::min(std::max(p.h, pin.left), pin.right),
                 std::min(std::max(p.v, pin.top), pin.bottom));
}

void drawCursor(Screen::Bits& bits, CursorKind kind, Point at) {
    const CursorImage& image = cursorImage(kind);
    // The image is shifted so that its hot spot lands on `at`: with hotColumn 4 and at.h 2, left
    // is -2 and columns 0 and 1 are skipped below.
    const int64_t top = at.v - image.hotRow;
    const int64_t left = at.h - image.hotColumn;
    for (int64_t row = 0; row < 16; ++row) {
        const int64_t v = top + row;
        if (v < 0 || v >= Screen::height) continue;
        for (int64_t column = 0; column < 16; ++column) {
            const int64_t h = left + column;
            if (h < 0 || h >= Screen::width) continue;
            // Column 0 is the high bit, 0x8000, and column 15 the low bit, 0x0001.
            const uint16_t bit = static_cast<uint16_t>(0x8000u >> column);
            const bool data = (image.data[row] & bit) != 0;
            const int64_t i = screenbits::index(h, v);
            if ((image.mask[row] & bit) != 0)
                screenbits::put(bits, i, data);
            else if (data)
                screenbits::flip(bits, i);
        }
    }
}

Rect aboutBoxRect(std::span<const std::string_view> lines) {
    int64_t widest = 0;
    for (const std::string_view line : lines)
        widest = std::max(widest, systemFont().width(line, 12, Style()));
    // A widest line of 200 gives a width of 228; three lines give a height of 76.
    const int64_t width = widest + 2 * aboutMargin;
    const int64_t height = static_cast<int64_t>(lines.size()) * aboutLineHeight + 2 * aboutMargin;
    const int64_t left = (Screen::width - width) / 2;
    const int64_t top = (Screen::height - height) / 2;
    return Rect(left, top, left + width, top + height);
}

// Black, white ring, black ring two pixels wide, white inside: the alert's frame.
void drawAboutBox(Screen::Bits& bits, std::span<const std::string_view> lines) {
    const Rect box = aboutBoxRect(lines);
    // Each fill covers the middle of the one before, so their order matters: insets of 0, 1, 3 and
    // 5 leave rings 1, 2 and 2 pixels wide.
    fillBox(bits, box, true);
    fillBox(bits, box.insetBy(1, 1), false);
    fillBox(bits, box.insetBy(3, 3), true);
    fillBox(bits, box.insetBy(5, 5), false);
    const int64_t baseline = box.top + aboutMargin + systemFont().ascent();
    for (size_t i = 0; i < lines.size(); ++i) {
        const Point at(box.left + aboutMargin,
                       baseline + static_cast<int64_t>(i) * aboutLineHeight);
        systemFont().draw(lines[i], 12, Style(), at, [&](int64_t h, int64_t v) {
            // A line wider than the screen makes box.left negative, so each text pixel is tested
            // before it is turned into an index.
            if (h >= 0 && h < Screen::width && v >= 0 && v < Screen::height)
                screenbits::set(bits, screenbits::index(h, v));
        });
    }
}
