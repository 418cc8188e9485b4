// FontDrawCheck.h — what any font that parses must do when it draws, whatever its header
// says: ink only the rows of its glyph box (one more on each side for the outline's
// ring) and the underline just below the baseline, and at 12 points move the pen by the
// width it measures. The font tests and the font fuzz target both hold fonts to it.
//
//   const FontDrawFaults faults = fontDrawFaults(font, "Ag", 12, Style::bold);
//   EXPECT_EQ(faults.rowsOutside, 0);
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "quickdraw/Font.h"

struct FontDrawFaults {
    int64_t rowsOutside = 0;     // plotted pixels on a row outside the glyph box
    bool advanceDiffers = false; // at 12 points: the drawn advance is not the width
};

inline FontDrawFaults fontDrawFaults(const Font& font, const std::string& text, int64_t size,
                                     Style face) {
    const Point at(0, 0);
    const double k = static_cast<double>(size) / 12.0;
    const auto top = static_cast<int64_t>(std::round(static_cast<double>(font.ascent()) * k));
    const auto rows = static_cast<int64_t>(std::round(static_cast<double>(font.fRectHeight()) * k));
    const int64_t allowedTop = at.v - top - 1;
    const int64_t allowedBottom = at.v - top + rows + 1; // half-open
    FontDrawFaults faults;
    const int64_t advance = font.draw(text, size, face, at, [&](int64_t, int64_t v) {
        const bool underline = face.contains(Style::underline) && v == at.v + 1;
        if (!underline && (v < allowedTop || v >= allowedBottom)) ++faults.rowsOutside;
    });
    faults.advanceDiffers = size == 12 && advance != font.width(text, size, face);
    return faults;
}
