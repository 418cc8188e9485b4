// Font.h — a classic bitmap font resource, parsed once, measured and rasterised at any
// size by nearest-neighbour scaling of its strike, with bold, underline and outline
// synthesised and shadow as width only.
//
// Font never touches the screen: draw() hands every inked pixel to the caller's plot.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "quickdraw/Geometry.h"

// A resource too short or inconsistent for its own header and tables.
class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Font {
public:
    using Plot = std::function<void(int64_t h, int64_t v)>;

    // Throws FontError for a malformed resource; never reads out of bounds.
    explicit Font(std::span<const uint8_t> resource);

    int64_t firstChar() const;
    int64_t lastChar() const;
    int64_t kernMax() const;
    int64_t ascent() const;
    int64_t descent() const;
    int64_t fRectHeight() const;
    int64_t rowBytes() const;

    // Width of UTF-8 text at size points in face.
    int64_t width(std::string_view text, int64_t size, Style face) const;
    // Inks text with its baseline starting at `at`; returns the advance.
    int64_t draw(std::string_view text, int64_t size, Style face, Point at, const Plot& plot) const;

private:
    struct Glyph {
        int64_t offset = 0;      // pixels from the pen to the first column, before kernMax
        int64_t advance = 0;     // pixels the pen moves
        int64_t column = 0;      // first bit column in the strike
        int64_t strikeWidth = 0; // columns in the strike
    };

    int64_t firstChar_ = 0;
    int64_t lastChar_ = 0;
    int64_t kernMax_ = 0;
    int64_t ascent_ = 0;
    int64_t descent_ = 0;
    int64_t fRectHeight_ = 0;
    int64_t rowBytes_ = 0;
    std::vector<uint8_t> strike_;      // fRectHeight_ rows of rowBytes_ bytes, 1 = ink
    std::vector<int64_t> loc_;         // lastChar − firstChar + 3 bit columns, never decreasing
    std::vector<int64_t> offsetWidth_; // high byte offset, low byte advance; −1 = not in font

    Glyph glyph(int64_t code) const;
    bool strikeBit(int64_t row, int64_t column) const;
};
