// FontFuzz.cpp — the font resource parser on any bytes: a malformed resource throws
// FontError; a resource that parses measures and draws without reading out of bounds
// (AddressSanitizer watches), inks only its glyph box's rows, and at 12 points its drawn
// advance equals its width (support/FontDrawCheck.h).
#include <cstdint>
#include <span>
#include <string>

#include "Check.h"
#include "quickdraw/Font.h"
#include "support/FontDrawCheck.h"

namespace {

// Every character code the mapping can make: ASCII, the copyright sign, and a letter
// the font lacks (drawn as "?").
std::string everyCode() {
    std::string text;
    for (int c = 0; c < 128; ++c) text.push_back(static_cast<char>(c));
    return text + "\u00A9\u00E9";
}

void drawChecked(const Font& font, const std::string& text, int64_t size, Style face) {
    const FontDrawFaults faults = fontDrawFaults(font, text, size, face);
    fuzzCheck(faults.rowsOutside == 0, "a plotted row outside the glyph box");
    fuzzCheck(!faults.advanceDiffers, "advance != width at 12");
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
