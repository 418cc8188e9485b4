// FontFuzz.cpp — the font resource parser on any bytes: a malformed resource throws
// FontError; a resource that parses measures and draws without reading out of bounds
// (AddressSanitizer watches), and at 12 points its drawn advance equals its width.
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "Check.h"
#include "quickdraw/Font.h"

namespace {

// Every character code the mapping can make: ASCII, the copyright sign, and a letter
// the font lacks (drawn as "?").
std::string everyCode() {
    std::string text;
    for (int c = 0; c < 128; ++c) text.push_back(static_cast<char>(c));
    return text + "\u00A9\u00E9";
}

// The rows a draw may ink: the glyph box, one more on each side for the outline ring,
// and the underline just below the baseline.
struct Rows {
    int64_t top, bottom; // half-open
};

void drawChecked(const Font& font, const std::string& text, int64_t size, Style face) {
    const Point at(0, 0);
    const double k = static_cast<double>(size) / 12.0;
    const auto top = static_cast<int64_t>(std::round(static_cast<double>(font.ascent()) * k));
    const auto rows = static_cast<int64_t>(std::round(static_cast<double>(font.fRectHeight()) * k));
    const Rows allowed{-top - 1, -top + rows + 1};
    const int64_t advance = font.draw(text, size, face, at, [&](int64_t, int64_t v) {
        const bool underline = face.contains(Style::underline) && v == at.v + 1;
        fuzzCheck(underline || (v >= allowed.top && v < allowed.bottom),
                  "a plotted row outside the glyph box");
    });
    if (size == 12) fuzzCheck(advance == font.width(text, size, face), "advance != width at 12");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const Font font(std::span<const uint8_t>(data, size));
        drawChecked(font, everyCode(), 12, Style());
        drawChecked(font, everyCode(), 12, Style::bold | Style::underline);
        drawChecked(font, "Ag\u00A9?1 ", 7, Style::outline | Style::shadow);
        drawChecked(font, "Ag\u00A9?1 ", 30, Style::bold | Style::outline | Style::underline);
    } catch (const FontError&) {
        // The expected answer to a malformed resource.
    }
    return 0;
}
