// ScreenPicture.cpp — cursors, pixel expansion, layout and the refresh check.
#include "host/ScreenPicture.h"

#include <algorithm>

#include "quickdraw/Font.h"
#include "quickdraw/SystemResources.h"

namespace {
constexpr CursorImage arrow{{0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80,
                             0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000},
                            {0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xFF80, 0xFFC0,
                             0xFFE0, 0xFE00, 0xEF00, 0xCF00, 0x8780, 0x0780, 0x0380},
                            1,
                            1};

// No mask: the cross inverts what lies under it, so it shows on black and on white.
constexpr CursorImage cross{{0x0000, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0xFFFF, 0xFFFF,
                             0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0000},
                            {},
                            8,
                            8};

constexpr int64_t aboutLineHeight = 16;
constexpr int64_t aboutMargin = 14; // from the frame to the text, each side

const Font& systemFont() {
    static const Font font(SystemResources::chicago12);
    return font;
}

void fillBox(Screen::Bits& bits, const Rect& r, bool black) {
    for (int64_t v = std::max<int64_t>(r.top, 0); v < std::min(r.bottom, Screen::height); ++v)
        screenbits::fillSpan(bits, v, std::max<int64_t>(r.left, 0),
                             std::min(r.right, Screen::width), black);
}

// Division rounding towards minus infinity, for positions left of or above the picture.
int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
} // namespace

const CursorImage& cursorImage(CursorKind kind) {
    return kind == CursorKind::cross ? cross : arrow;
}

Point clampToPin(Point p, const Rect& pin) {
    return Point(std::min(std::max(p.h, pin.left), pin.right),
                 std::min(std::max(p.v, pin.top), pin.bottom));
}

void drawCursor(Screen::Bits& bits, CursorKind kind, Point at) {
    const CursorImage& image = cursorImage(kind);
    const int64_t top = at.v - image.hotRow;
    const int64_t left = at.h - image.hotColumn;
    for (int64_t row = 0; row < 16; ++row) {
        const int64_t v = top + row;
        if (v < 0 || v >= Screen::height) continue;
        for (int64_t column = 0; column < 16; ++column) {
            const int64_t h = left + column;
            if (h < 0 || h >= Screen::width) continue;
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
    const int64_t width = widest + 2 * aboutMargin;
    const int64_t height = static_cast<int64_t>(lines.size()) * aboutLineHeight + 2 * aboutMargin;
    const int64_t left = (Screen::width - width) / 2;
    const int64_t top = (Screen::height - height) / 2;
    return Rect(left, top, left + width, top + height);
}

// Black, white ring, black ring two pixels wide, white inside: the alert's frame.
void drawAboutBox(Screen::Bits& bits, std::span<const std::string_view> lines) {
    const Rect box = aboutBoxRect(lines);
    fillBox(bits, box, true);
    fillBox(bits, box.insetBy(1, 1), false);
    fillBox(bits, box.insetBy(3, 3), true);
    fillBox(bits, box.insetBy(5, 5), false);
    const int64_t baseline = box.top + aboutMargin + systemFont().ascent();
    for (size_t i = 0; i < lines.size(); ++i) {
        const Point at(box.left + aboutMargin,
                       baseline + static_cast<int64_t>(i) * aboutLineHeight);
        systemFont().draw(lines[i], 12, Style(), at, [&](int64_t h, int64_t v) {
            if (h >= 0 && h < Screen::width && v >= 0 && v < Screen::height)
                screenbits::set(bits, screenbits::index(h, v));
        });
    }
}

void expandToPixels(const Screen::Bits& bits, uint32_t* pixels, int64_t pixelsPerRow) {
    for (int64_t v = 0; v < Screen::height; ++v) {
        const uint8_t* source = bits.data() + v * Screen::rowBytes;
        uint32_t* out = pixels + v * pixelsPerRow;
        for (int64_t byte = 0; byte < Screen::rowBytes; ++byte) {
            const uint8_t eight = source[byte];
            for (int64_t bit = 0; bit < 8; ++bit)
                *out++ = (eight & (0x80u >> bit)) != 0 ? blackPixel : whitePixel;
        }
    }
}

Layout fitLayout(int64_t width, int64_t height) {
    const int64_t scale =
        std::max<int64_t>(1, std::min(width / Screen::width, height / Screen::height));
    return Layout{scale, (width - Screen::width * scale) / 2,
                  (height - Screen::height * scale) / 2};
}

Point screenPoint(int64_t x, int64_t y, const Layout& layout) {
    return Point(floorDiv(x - layout.left, layout.scale), floorDiv(y - layout.top, layout.scale));
}

bool RefreshCheck::due(int64_t changeCount, CursorKind kind, Point cursorAt) {
    const bool same = lastCursor && lastCursor->kind == kind && lastCursor->at == cursorAt &&
                      changeCount == lastChange;
    if (same) return false;
    lastChange = changeCount;
    lastCursor = Shown{kind, cursorAt};
    return true;
}
