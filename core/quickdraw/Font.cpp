// Font.cpp — parsing of a classic font resource, and measuring and rasterising its text.
//
// Text arrives as UTF-8 and becomes one character code per scalar value before it meets the
// font. Drawing collects the string's inked positions in a small bitmap sized to the text's
// box (kept from call to call, so that drawing allocates nothing once warm), because the
// outline and the underline can only be worked out from the whole string's pixels.
#include "quickdraw/Font.h"

#include "quickdraw/Utf8.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr size_t headerSize = 26;
constexpr int64_t notInFont = -1;
constexpr uint8_t questionMark = 63;
constexpr int64_t copyrightSign = 169; // its code in the Macintosh character set

// Halves away from zero.
int64_t nearest(double x) { return static_cast<int64_t>(std::round(x)); }
int64_t floorToInt(double x) { return static_cast<int64_t>(std::floor(x)); }

// Extra pixels each character's advance gains from the style, whatever the size.
int64_t styleExtra(Style face) {
    int64_t e = 0;
    if (face.contains(Style::bold)) e += 1;
    if (face.contains(Style::outline)) e += 1;
    if (face.contains(Style::shadow)) e += 2;
    return e;
}

// Big-endian fields of a resource whose length the caller has already checked.
class Fields {
public:
    explicit Fields(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    int64_t signed16(size_t at) const { return static_cast<int16_t>(unsigned16(at)); }
    int64_t unsigned16(size_t at) const {
        return static_cast<uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
    }

private:
    std::span<const uint8_t> bytes_;
};

void require(bool holds, const std::string& fault) {
    if (!holds) throw FontError("malformed font resource: " + fault);
}

// The font's character code for a scalar value: ASCII as itself, the copyright sign as
// its Macintosh code, everything else (and every malformed byte) as "?".
int64_t characterCode(char32_t scalar) {
    if (scalar < 128) return scalar;
    if (scalar == 0xA9) return copyrightSign;
    return questionMark;
}

template <typename Each> void forEachCode(std::string_view text, Each&& each) {
    for (size_t at = 0; at < text.size();) {
        const Utf8::Step step = Utf8::step(text, at);
        each(characterCode(step.character));
        at += step.length;
    }
}

// The set of inked positions of one draw, as one byte per position of a box that has room
// for the outline ring around the ink. Asking about a position outside the box is fine.
class InkSet {
public:
    void reset(const Rect& box) {
        box_ = box.isEmpty() ? Rect() : box;
        cells_.assign(static_cast<size_t>(box_.width() * box_.height()), 0);
    }
    bool contains(int64_t h, int64_t v) const {
        return box_.contains(Point(h, v)) && cells_[index(h, v)] == inked;
    }
    void insert(int64_t h, int64_t v) { cells_[index(h, v)] = inked; }

    // Keeps only the positions next to the ink (all eight ways) that are not ink.
    void replaceByOutline() {
        for (int64_t v = box_.top; v < box_.bottom; ++v)
            for (int64_t h = box_.left; h < box_.right; ++h)
                if (cells_[index(h, v)] == inked) markRingAround(h, v);
        for (uint8_t& cell : cells_) cell = cell == ring ? inked : empty;
    }

    template <typename Visit> void forEach(Visit&& visit) const {
        for (int64_t v = box_.top; v < box_.bottom; ++v)
            for (int64_t h = box_.left; h < box_.right; ++h)
                if (cells_[index(h, v)] == inked) visit(h, v);
    }

private:
    static constexpr uint8_t empty = 0;
    static constexpr uint8_t inked = 1;
    static constexpr uint8_t ring = 2;

    Rect box_;
    std::vector<uint8_t> cells_;

    size_t index(int64_t h, int64_t v) const {
        return static_cast<size_t>((v - box_.top) * box_.width() + (h - box_.left));
    }
    void markRingAround(int64_t h, int64_t v) {
        for (int64_t dv = -1; dv <= 1; ++dv)
            for (int64_t dh = -1; dh <= 1; ++dh) {
                uint8_t& cell = cells_[index(h + dh, v + dv)];
                if (cell == empty) cell = ring;
            }
    }
};

} // namespace

Font::Font(std::span<const uint8_t> resource) {
    require(resource.size() >= headerSize, "too short for its header");
    const Fields field(resource);
    firstChar_ = field.signed16(2);
    lastChar_ = field.signed16(4);
    kernMax_ = field.signed16(8);
    fRectHeight_ = field.signed16(14);
    ascent_ = field.signed16(18);
    descent_ = field.signed16(20);
    rowBytes_ = 2 * field.signed16(24);
    require(firstChar_ >= 0 && firstChar_ <= lastChar_ && lastChar_ <= 255,
            "character range " + std::to_string(firstChar_) + "-" + std::to_string(lastChar_));
    require(fRectHeight_ > 0, "strike height " + std::to_string(fRectHeight_));
    require(rowBytes_ >= 0, "row width " + std::to_string(rowBytes_));

    const size_t strikeEnd = headerSize + static_cast<size_t>(rowBytes_ * fRectHeight_);
    require(resource.size() >= strikeEnd, "too short for its strike");
    strike_.assign(resource.begin() + headerSize, resource.begin() + strikeEnd);

    const size_t glyphCount = static_cast<size_t>(lastChar_ - firstChar_ + 2);
    const size_t locEnd = strikeEnd + 2 * (glyphCount + 1);
    require(resource.size() >= locEnd, "too short for its location table");
    for (size_t at = strikeEnd; at < locEnd; at += 2) {
        const int64_t column = field.unsigned16(at);
        require(loc_.empty() || column >= loc_.back(), "location table goes backwards");
        loc_.push_back(column);
    }
    require(loc_.back() <= rowBytes_ * 8, "location table runs past the strike");

    const int64_t tableStart = 16 + 2 * field.signed16(16);
    require(tableStart >= static_cast<int64_t>(locEnd) &&
                tableStart <= static_cast<int64_t>(resource.size()),
            "offset/width table at byte " + std::to_string(tableStart));
    for (size_t at = static_cast<size_t>(tableStart); at + 2 <= resource.size(); at += 2)
        offsetWidth_.push_back(field.signed16(at));
    require(offsetWidth_.size() >= glyphCount, "too short for its offset/width table");
    require(offsetWidth_[glyphCount - 1] != notInFont, "no missing-character glyph");
}

int64_t Font::firstChar() const { return firstChar_; }
int64_t Font::lastChar() const { return lastChar_; }
int64_t Font::kernMax() const { return kernMax_; }
int64_t Font::ascent() const { return ascent_; }
int64_t Font::descent() const { return descent_; }
int64_t Font::fRectHeight() const { return fRectHeight_; }
int64_t Font::rowBytes() const { return rowBytes_; }

// The glyph of a character code; a code outside the font's range or not in the font gets
// the missing-character glyph.
Font::Glyph Font::glyph(int64_t code) const {
    const int64_t missing = lastChar_ - firstChar_ + 1;
    const bool inRange = code >= firstChar_ && code <= lastChar_;
    const int64_t g = inRange && offsetWidth_[static_cast<size_t>(code - firstChar_)] != notInFont
                          ? code - firstChar_
                          : missing;
    const int64_t entry = offsetWidth_[static_cast<size_t>(g)];
    const int64_t column = loc_[static_cast<size_t>(g)];
    return Glyph{entry >> 8, entry & 0xFF, column, loc_[static_cast<size_t>(g + 1)] - column};
}

bool Font::strikeBit(int64_t row, int64_t column) const {
    const uint8_t byte = strike_[static_cast<size_t>(row * rowBytes_ + column / 8)];
    return (byte & (0x80 >> (column % 8))) != 0;
}

int64_t Font::width(std::string_view text, int64_t size, Style face) const {
    const double k = static_cast<double>(size) / 12.0;
    const int64_t extra = styleExtra(face);
    double sum = 0;
    forEachCode(text, [&](int64_t code) {
        sum += static_cast<double>(glyph(code).advance) * k + static_cast<double>(extra);
    });
    return nearest(sum);
}

int64_t Font::draw(std::string_view text, int64_t size, Style face, Point at,
                   const Plot& plot) const {
    const double k = static_cast<double>(size) / 12.0;
    const int64_t extra = styleExtra(face);
    const bool bold = face.contains(Style::bold);
    const int64_t top = at.v - nearest(static_cast<double>(ascent_) * k);
    const int64_t rows = nearest(static_cast<double>(fRectHeight_) * k);

    // Walks the glyphs as the pen meets them: each(glyph, its first output column, its
    // output width in columns). Returns where the pen ends.
    auto walk = [&](auto&& each) {
        double pen = static_cast<double>(at.h);
        forEachCode(text, [&](int64_t code) {
            const Glyph g = glyph(code);
            const int64_t left =
                floorToInt(pen) + floorToInt(static_cast<double>(g.offset + kernMax_) * k);
            each(g, left, nearest(static_cast<double>(g.strikeWidth) * k));
            pen += static_cast<double>(g.advance) * k + static_cast<double>(extra);
        });
        return text.empty() ? at.h : floorToInt(pen);
    };

    // The box of every position the ink, bold and the outline ring can reach.
    Rect box(0, 0, 0, 0);
    walk([&](const Glyph&, int64_t left, int64_t cols) {
        if (cols <= 0 || rows <= 0) return;
        const Rect reach(left - 1, top - 1, left + cols + (bold ? 1 : 0) + 1, top + rows + 1);
        box = box.isEmpty() ? reach
                            : Rect(std::min(box.left, reach.left), reach.top,
                                   std::max(box.right, reach.right), reach.bottom);
    });
    // One set per thread, kept warm from call to call. A plot must not draw text itself:
    // that would reuse the set while this call still walks it.
    thread_local InkSet inked;
    inked.reset(box);

    const int64_t end = walk([&](const Glyph& g, int64_t left, int64_t cols) {
        for (int64_t r = 0; r < rows; ++r) {
            const int64_t sourceRow = std::min(fRectHeight_ - 1, static_cast<int64_t>(r / k));
            for (int64_t c = 0; c < cols; ++c) {
                const int64_t sourceColumn =
                    g.column + std::min(g.strikeWidth - 1, static_cast<int64_t>(c / k));
                if (!strikeBit(sourceRow, sourceColumn)) continue;
                inked.insert(left + c, top + r);
                if (bold) inked.insert(left + c + 1, top + r);
            }
        }
    });

    if (face.contains(Style::outline)) inked.replaceByOutline();
    inked.forEach([&](int64_t h, int64_t v) { plot(h, v); });

    if (face.contains(Style::underline)) {
        // Stops one pixel short of any descender that crosses the underline row.
        const int64_t u = at.v + 1;
        for (int64_t h = at.h; h < end; ++h) {
            const bool nearInk = inked.contains(h - 1, u) || inked.contains(h, u) ||
                                 inked.contains(h + 1, u) || inked.contains(h, u + 1);
            if (!nearInk) plot(h, u);
        }
    }
    return end - at.h;
}
