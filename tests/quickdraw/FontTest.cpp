// FontTest.cpp — the built-in system font resource and Font's measuring and rasterising:
// metrics, style widths, scaling, the character mapping, underline and outline, and
// malformed resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "quickdraw/Font.h"
#include "quickdraw/SystemResources.h"
#include "support/FontDrawCheck.h"
#include "support/TempDirectory.h"
#include "support/WholeFile.h"

namespace {

using Pixel = std::pair<int64_t, int64_t>; // (h, v)
using Pixels = std::set<Pixel>;

// The function-local static parses the built-in resource once, on first use, and hands every test
// the same const font, so no test can alter it for the next.
const Font& systemFont() {
    static const Font font(SystemResources::chicago12);
    return font;
}

// Reads a big-endian word and sign-extends it through int16_t: the bytes FF F4 give -12. The index
// is not checked, so the caller must make sure that at + 1 lies inside the span.
int64_t word(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<int16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// Codes 32 to 126. The bound is 127 exclusive, which also keeps c from overflowing where char is
// signed.
std::string printableAscii() {
    std::string s;
    for (char c = 32; c < 127; ++c) s += c;
    return s;
}

// What one draw call produced. The set folds repeated plots of a pixel into one entry, so the
// repeats are counted separately for the tests that require each pixel to be plotted once.
struct Drawn {
    Pixels ink;
    int64_t advance = 0;
    int64_t plotsOfOnePixelTwice = 0;
};

// Collects the pixels that Font::draw hands to its plot callback, in absolute coordinates, with no
// screen to clip them. Ink left of the pen or above the glyph box therefore stays visible to a
// test.
Drawn drawText(const Font& font, const std::string& text, int64_t size, Style face,
               Point at = Point(100, 50)) {
    Drawn d;
    d.advance = font.draw(text, size, face, at, [&](int64_t h, int64_t v) {
        // insert reports false in its second member when the pixel is already in the set, which
        // marks a repeated plot.
        if (!d.ink.insert({h, v}).second) ++d.plotsOfOnePixelTwice;
    });
    return d;
}

// Builds a new set, since the elements of a std::set are const and cannot be moved in place.
Pixels shifted(const Pixels& pixels, int64_t dh, int64_t dv) {
    Pixels out;
    for (auto [h, v] : pixels) out.insert({h + dh, v + dv});
    return out;
}

// Ink rows (relative to the baseline) of a text, as (first, last).
std::pair<int64_t, int64_t> inkRows(const std::string& text) {
    // With the pen at the origin, v is already the row relative to the baseline: -1 is the row
    // directly above it.
    const Point at(0, 0);
    const Pixels ink = drawText(systemFont(), text, 12, Style(), at).ink;
    // Starting from the opposite extremes lets the first pixel set both ends. A text without ink
    // would come back as (INT64_MAX, INT64_MIN), which matches no real range.
    int64_t first = INT64_MAX, last = INT64_MIN;
    for (auto [h, v] : ink) first = std::min(first, v), last = std::max(last, v);
    return {first, last};
}

// Reads the raw bytes by hand and works out where each table must lie, then checks that Font's
// accessors report the same numbers. A mistake in the parser and one in the resource thus show up
// separately.
TEST(SystemFont, HeaderHasTheClassicLayout) {
    const std::span<const uint8_t> r = SystemResources::chicago12;
    ASSERT_GE(r.size(), 26u);
    // The word at byte 24 counts 16-bit words in a strike row, hence the doubling to bytes.
    const int64_t rowBytes = 2 * word(r, 24);
    // The strike of 15 rows starts right after the 26-byte header, and the location table follows
    // it.
    const int64_t locStart = 26 + rowBytes * 15;
    // The word at 16 is a distance in 16-bit words measured from its own position, so it is
    // doubled and added to 16, not to the end of the header.
    const int64_t tableStart = 16 + 2 * word(r, 16);
    // word() sign-extends, so 0x9000 arrives as a negative number; the mask brings back the
    // unsigned pattern.
    EXPECT_EQ(word(r, 0) & 0xFFFF, 0x9000); // font type
    EXPECT_EQ(word(r, 2), 0);               // first character
    EXPECT_EQ(word(r, 4), 216);             // last character
    EXPECT_EQ(word(r, 8), 0);               // kern
    EXPECT_EQ(word(r, 10), -12);            // negated descent
    EXPECT_EQ(word(r, 14), 15);             // strike height
    EXPECT_EQ(word(r, 18), 12);             // ascent
    EXPECT_EQ(word(r, 20), 3);              // descent
    EXPECT_EQ(word(r, 22), 1);              // leading
    // Codes 0 to 216 make 217 glyphs and the missing-character glyph makes 218. One more location
    // marks where the last glyph ends, giving 219, while the offset/width table needs only 218.
    EXPECT_EQ(tableStart, locStart + 2 * 219) << "offset/width table follows the 219 locations";
    EXPECT_EQ(static_cast<int64_t>(r.size()), tableStart + 2 * 218)
        << "218 offset/width entries end the resource";
    EXPECT_GE(word(r, 6), 10) << "maximum width covers the missing-character glyph";

    const Font& font = systemFont();
    EXPECT_EQ(font.firstChar(), 0);
    EXPECT_EQ(font.lastChar(), 216);
    EXPECT_EQ(font.kernMax(), 0);
    EXPECT_EQ(font.ascent(), 12);
    EXPECT_EQ(font.descent(), 3);
    EXPECT_EQ(font.fRectHeight(), 15);
    EXPECT_EQ(font.rowBytes(), rowBytes);
}

TEST(SystemFont, DefinesPrintableAsciiAndTheCopyrightSignOnly) {
    const std::span<const uint8_t> r = SystemResources::chicago12;
    const size_t tableStart = static_cast<size_t>(16 + 2 * word(r, 16));
    // An entry of -1, both bytes FF, marks a code without a glyph. The loop checks both
    // directions: a glyph lost from the printable range fails, and so does an extra one outside
    // it.
    for (int64_t code = 0; code <= 216; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        const bool defined = (code >= 32 && code <= 126) || code == 169;
        const int64_t entry = word(r, tableStart + 2 * static_cast<size_t>(code));
        EXPECT_EQ(entry != -1, defined);
    }
    // Index 217 is one past the last code, 216, where the missing-character glyph has its entry.
    EXPECT_NE(word(r, tableStart + 2 * 217), -1) << "the missing-character glyph";
}

// Equal digit widths keep a number's width dependent only on its count of digits: at 12 points a
// three-digit number is 24 wide whatever its value.
TEST(SystemFont, MetricsTheScreensDependOn) {
    const Font& font = systemFont();
    for (char digit = '0'; digit <= '9'; ++digit)
        EXPECT_EQ(font.width(std::string(1, digit), 12, Style()), 8) << digit;
    EXPECT_EQ(font.width(" ", 12, Style()), 4);
    // Codes 1 and 127 lie inside the font's 0-216 range but have the entry -1, so this exercises
    // the undefined-entry path and not the out-of-range one.
    EXPECT_EQ(font.width("\x01", 12, Style()), 10) << "an undefined code is the missing glyph";
    EXPECT_EQ(font.width("\x7f", 12, Style()), 10);
}

// The box is the 12 rows of ascent and 3 of descent, rows -12 to 2, and the columns from 0 up to
// the advance. Space is left out of the loop because it must have no ink, which the last line
// checks.
TEST(SystemFont, EveryPrintableGlyphHasInkInsideItsBox) {
    for (char c = 33; c < 127; ++c) {
        SCOPED_TRACE(std::string("glyph ") + c);
        const Point at(0, 0);
        const Drawn d = drawText(systemFont(), std::string(1, c), 12, Style(), at);
        EXPECT_FALSE(d.ink.empty());
        for (auto [h, v] : d.ink) {
            EXPECT_GE(v, -12);
            EXPECT_LT(v, 3);
            EXPECT_GE(h, 0);
            EXPECT_LT(h, d.advance) << "ink stays within the advance";
        }
    }
    EXPECT_TRUE(drawText(systemFont(), " ", 12, Style()).ink.empty());
}

TEST(SystemFont, CapitalsXHeightAndDescenders) {
    struct Case {
        const char* text;
        int64_t top, bottom; // rows relative to the baseline
    };
    const Case cases[] = {
        {"HIEZ", -9, -1},                             // cap height 9, standing on the baseline
        {"0123456789", -9, -1},    {"bdhkl", -9, -1}, // ascenders as tall as capitals
        {"acemnorsuvwxz", -7, -1},                    // x-height 7
        {"gpqy", -7, 2},                              // descenders 3 below the baseline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The rows are the extremes over the whole string: -9 to -1 is nine rows ending directly
        // above the baseline, and a bottom of 2 reaches three rows further, through 0, 1 and 2.
        EXPECT_EQ(inkRows(c.text), std::make_pair(c.top, c.bottom));
    }
}

// Underline and outline add ink of their own, so the empty text must be tried with them as well:
// neither may leave a stray line or ring when there is no glyph.
TEST(FontDraw, EmptyTextHasNoWidthAndNoPixels) {
    const Font& font = systemFont();
    for (Style face : {Style(), Style::underline, Style{Style::bold, Style::outline}}) {
        SCOPED_TRACE(face.rawValue);
        EXPECT_EQ(font.width("", 12, face), 0);
        const Drawn d = drawText(font, "", 12, face);
        EXPECT_EQ(d.advance, 0);
        EXPECT_TRUE(d.ink.empty());
    }
}

// The extra width is charged per character and adds up over the styles: bold and outline each add
// 1 to a digit's 8, so together they give 10, and ten digits measure 100. Measuring and drawing
// must agree on it.
TEST(FontDraw, StylesWidenEveryCharacter) {
    struct Case {
        Style face;
        int64_t perDigit;
    };
    const Case cases[] = {
        {Style(), 8},          {Style::bold, 9},    {Style::italic, 8},
        {Style::outline, 9},   {Style::shadow, 10}, {Style{Style::bold, Style::outline}, 10},
        {Style::underline, 8},
    };
    const std::string digits = "0123456789";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face.rawValue);
        EXPECT_EQ(systemFont().width(digits, 12, c.face), 10 * c.perDigit);
        EXPECT_EQ(drawText(systemFont(), digits, 12, c.face).advance, 10 * c.perDigit);
    }
}

TEST(FontDraw, WidthRoundsTheSumWhileDrawTruncatesThePen) {
    // "E" advances 7: at 18 points that is 10.5.
    ASSERT_EQ(systemFont().width("E", 12, Style()), 7);
    // Measuring rounds 10.5 up to 11, while the pen drops the half and stops at 10.
    EXPECT_EQ(systemFont().width("E", 18, Style()), 11);
    EXPECT_EQ(drawText(systemFont(), "E", 18, Style()).advance, 10);
    // Two letters make 2 x 10.5 = 21 exactly, so both agree. Rounding letter by letter would give
    // 22 and truncating letter by letter 20, so this pins the fraction being carried along the
    // text.
    EXPECT_EQ(systemFont().width("EE", 18, Style()), 21);
    EXPECT_EQ(drawText(systemFont(), "EE", 18, Style()).advance, 21);
}

// At 24 and 48 points the scale is a whole number, so the result can be predicted from the
// 12-point ink alone. With factor 2, a pixel 3 right of the pen and 2 above the baseline becomes
// columns 6-7 and rows -4 to -3.
TEST(FontDraw, WholeScalesTurnEveryStrikePixelIntoABlock) {
    const Point at(40, 100);
    const std::string text = printableAscii() + "\xC2\xA9";
    const Pixels plain = drawText(systemFont(), text, 12, Style(), at).ink;
    for (int64_t factor : {2, 4}) {
        SCOPED_TRACE("factor " + std::to_string(factor));
        Pixels expected;
        for (auto [h, v] : plain)
            for (int64_t dv = 0; dv < factor; ++dv)
                for (int64_t dh = 0; dh < factor; ++dh)
                    expected.insert(
                        {at.h + (h - at.h) * factor + dh, at.v + (v - at.v) * factor + dv});
        const Drawn scaled = drawText(systemFont(), text, 12 * factor, Style(), at);
        EXPECT_EQ(scaled.ink, expected);
        // A whole factor leaves no fraction to round or truncate, so the advance is exactly the
        // 12-point width times the factor.
        EXPECT_EQ(scaled.advance, systemFont().width(text, 12, Style()) * factor);
    }
}

// Glyphs are drawn one at a time, so the wider bold advance cannot shift a following letter and
// confuse the comparison.
TEST(FontDraw, BoldAddsTheGlyphOnePixelToTheRight) {
    for (char c = 33; c < 127; ++c) {
        SCOPED_TRACE(std::string("glyph ") + c);
        const std::string text(1, c);
        const Pixels plain = drawText(systemFont(), text, 12, Style()).ink;
        Pixels expected = plain;
        // merge takes over only the pixels not already present, which makes this the union of the
        // glyph and its shifted copy.
        expected.merge(shifted(plain, 1, 0));
        EXPECT_EQ(drawText(systemFont(), text, 12, Style::bold).ink, expected);
    }
}

// The ink of a text laid out with the outlined text's pens (each advance one wider) but
// drawn plain: the pixels an outline must ring and never touch.
Pixels inkAtOutlinePens(const std::string& text, Point at) {
    // Each char is drawn as a text of its own, so the text must be ASCII: a multi-byte character
    // would be torn into stray bytes.
    Pixels ink;
    int64_t pen = at.h;
    for (char c : text) {
        const std::string one(1, c);
        ink.merge(drawText(systemFont(), one, 12, Style(), Point(pen, at.v)).ink);
        // The added 1 is what the outline style adds to each advance. Without it, every letter
        // after the first would be compared at the wrong column.
        pen += systemFont().width(one, 12, Style()) + 1;
    }
    return ink;
}

// Takes the eight neighbours of each ink pixel that are not ink themselves. A single pixel gives a
// ring of 8; the centre, dh = dv = 0, drops out because it is in the ink.
Pixels ringAround(const Pixels& ink) {
    Pixels ring;
    for (auto [h, v] : ink)
        for (int64_t dv = -1; dv <= 1; ++dv)
            for (int64_t dh = -1; dh <= 1; ++dh)
                if (!ink.count({h + dh, v + dv})) ring.insert({h + dh, v + dv});
    return ring;
}

TEST(FontDraw, OutlineIsTheHollowRingAroundTheInk) {
    const Point at(20, 30);
    for (const std::string& text : {std::string("Kiv Tesmarok 1.0"), printableAscii()}) {
        SCOPED_TRACE(text);
        const Pixels ink = inkAtOutlinePens(text, at);
        const Drawn outlined = drawText(systemFont(), text, 12, Style::outline, at);
        // The ring is taken around the ink of the whole line at once, so where two letters stand
        // close, the outline of one must give way to the ink of the other.
        EXPECT_EQ(outlined.ink, ringAround(ink));
        for (const Pixel& p : outlined.ink) EXPECT_FALSE(ink.count(p)) << "inks a glyph pixel";
        // Neighbouring letters can share ring pixels. Each must still be plotted once, which
        // matters to a callback that inverts pixels instead of setting them.
        EXPECT_EQ(outlined.plotsOfOnePixelTwice, 0);
    }
}

// Repeats the ring rule glyph by glyph at more sizes, including 18, where the scale is a fraction,
// and over bold. A single glyph starts at the same pen in both draws, so no advance has to be
// corrected.
TEST(FontDraw, OutlinedGlyphNeverInksAPixelOfThePlainGlyph) {
    for (int64_t size : {12, 18, 24, 48}) {
        for (Style face : {Style(), Style::bold}) {
            for (char c = 33; c < 127; ++c) {
                SCOPED_TRACE(std::string("glyph ") + c + " size " + std::to_string(size) +
                             " face " + std::to_string(face.rawValue));
                const std::string one(1, c);
                const Pixels plain = drawText(systemFont(), one, size, face).ink;
                const Pixels ring = drawText(systemFont(), one, size, face | Style::outline).ink;
                // ringAround never returns a pixel of its argument, so equality proves both that
                // the ring is complete and that the glyph stays hollow.
                EXPECT_EQ(ring, ringAround(plain));
            }
        }
    }
}

TEST(FontDraw, UnderlineStopsAPixelShortOfADescender) {
    // "o" advances 8, "p" puts its stem in columns 8-9 and its descender crosses the
    // underline row; the underline leaves columns 7 and 10 open.
    const Point at(100, 50);
    const Drawn d = drawText(systemFont(), "opo", 12, Style::underline, at);
    // Three advances of 8. The expected columns below rely on this total.
    ASSERT_EQ(d.advance, 24);
    std::vector<int64_t> underlineRow;
    // The set is ordered by h first, so the columns are gathered in ascending order and can be
    // compared with the expected list directly.
    for (auto [h, v] : d.ink)
        if (v == at.v + 1) underlineRow.push_back(h - at.h);
    std::vector<int64_t> expected;
    // Columns 8 and 9 stay in the list because the descender itself inks them in this row; only
    // the gaps on either side of it are open.
    for (int64_t h = 0; h < 24; ++h)
        if (h != 7 && h != 10) expected.push_back(h);
    EXPECT_EQ(underlineRow, expected);
    EXPECT_EQ(d.plotsOfOnePixelTwice, 0);
}

// No letter of "Hello" goes below the baseline, so nothing interrupts the line. It must span the
// full advance, past the last letter's ink, and lie in the first row under the baseline row.
TEST(FontDraw, UnderlineRunsTheWholeAdvanceBelowTheBaseline) {
    const Point at(10, 20);
    const Drawn plain = drawText(systemFont(), "Hello", 12, Style(), at);
    const Drawn underlined = drawText(systemFont(), "Hello", 12, Style::underline, at);
    Pixels expected = plain.ink;
    for (int64_t h = at.h; h < at.h + plain.advance; ++h) expected.insert({h, at.v + 1});
    EXPECT_EQ(underlined.ink, expected);
}

TEST(FontDraw, UnicodeMapsToTheFontsCodes) {
    struct Case {
        const char* text;
        const char* drawsAs; // ASCII text with the same pixels and width
    };
    // A well-formed character the font lacks becomes one question mark however many bytes it has,
    // while a malformed sequence gives one per byte. Some literals are split because a hex escape
    // swallows following hex digits: \xAC5 would be read as a single escape.
    const Case cases[] = {
        {"caf\xC3\xA9", "caf?"}, // U+00E9
        {"\xE2\x82\xAC"
         "5",
         "?5"},                    // U+20AC, three bytes
        {"\xF0\x9F\x99\x82", "?"}, // U+1F642, four bytes
        {"a\xC3", "a?"},           // truncated sequence
        {"\xE2\x82"
         "x",
         "??x"},                 // truncated in the middle
        {"\x80\xBF", "??"},      // stray continuation bytes
        {"\xC0\xAF", "??"},      // overlong "/"
        {"\xED\xA0\x80", "???"}, // a surrogate is not a scalar value
        {"\xFF"
         "A",
         "?A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawsAs);
        // Both the width and the ink are compared, since measuring and drawing must decode the
        // text alike or the layout would not fit what is drawn.
        EXPECT_EQ(systemFont().width(c.text, 12, Style()),
                  systemFont().width(c.drawsAs, 12, Style()));
        EXPECT_EQ(drawText(systemFont(), c.text, 12, Style()).ink,
                  drawText(systemFont(), c.drawsAs, 12, Style()).ink);
    }
}

// Comparing with both the missing glyph and the question mark rules out the two fallbacks, so the
// two UTF-8 bytes must have reached the glyph at code 169.
TEST(FontDraw, CopyrightSignHasItsOwnGlyph) {
    const Drawn sign = drawText(systemFont(), "\xC2\xA9", 12, Style());
    EXPECT_FALSE(sign.ink.empty());
    EXPECT_NE(sign.ink, drawText(systemFont(), "\x01", 12, Style()).ink) << "not the missing glyph";
    EXPECT_NE(sign.ink, drawText(systemFont(), "?", 12, Style()).ink);
    EXPECT_EQ(sign.advance, systemFont().width("\xC2\xA9", 12, Style()));
}

// A tiny font of one character, "A" (code 65), drawn as a block of solid ink, and a
// one-column blank missing glyph: enough to see the glyph box and the offsets.
std::vector<uint8_t> blockFont(int64_t blockWidth, int64_t offset, int64_t kernMax) {
    // The caller's blockWidth must leave room for the missing glyph's column in a strike row of 16
    // pixels, so it can be 15 at most.
    std::vector<uint8_t> r;
    // Appends a big-endian word. Masking each byte keeps the two's complement of a negative value:
    // -12 is written as FF F4.
    auto put = [&](int64_t value) {
        r.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
        r.push_back(static_cast<uint8_t>(value & 0xFF));
    };
    const int64_t rowWords = 1;
    const int64_t height = 15;
    // The 26-byte header, 30 bytes of strike and three locations put the offset/width table at
    // byte 62. The header stores that as (62 - 16) / 2 = 23 words.
    const int64_t tableStart = 26 + 2 * rowWords * height + 2 * 3;
    for (int64_t v : std::initializer_list<int64_t>{0x9000, 65, 65, 16, kernMax, -12, 16, height,
                                                    (tableStart - 16) / 2, 12, 3, 1, rowWords})
        put(v);
    // Sets the leftmost blockWidth bits, as the high bit is the first column: a width of 3 gives
    // 0xE000. The cast drops what the shift pushed above 16 bits.
    const auto rowBits = static_cast<uint16_t>(0xFFFF << (16 - blockWidth));
    for (int64_t row = 0; row < height; ++row) put(rowBits);
    // Each glyph runs from its location up to the next one: "A" has columns 0 to blockWidth - 1,
    // and the missing glyph the single clear column after it.
    for (int64_t column : {int64_t{0}, blockWidth, blockWidth + 1}) put(column);
    // The offset goes in the high byte as a signed value and the advance in the low one, one wider
    // than the block. Offset -1 with width 3 packs to 0xFF04.
    put((offset & 0xFF) << 8 | (blockWidth + 1));
    put(2); // the missing glyph: offset 0, advance 2
    return r;
}

// The box doubles with the size: 12 rows of ascent become 24 and 3 of descent become 6. With the
// baseline at 100 the block covers rows 76 to 105, and its single column becomes two.
TEST(FontDraw, GlyphBoxAt24IsThirtyRowsFrom24AboveTheBaseline) {
    const std::vector<uint8_t> resource = blockFont(1, 0, 0);
    const Font font(resource);
    const Point at(10, 100);
    Pixels expected;
    for (int64_t v = at.v - 24; v < at.v + 6; ++v)
        for (int64_t h = at.h; h < at.h + 2; ++h) expected.insert({h, v});
    EXPECT_EQ(drawText(font, "A", 24, Style(), at).ink, expected);
}

TEST(FontDraw, OffsetAndKernAreScaledAndRoundedDown) {
    struct Case {
        int64_t offset, kernMax, size, firstColumn;
    };
    // The column is (offset + kernMax) x size / 12 rounded towards minus infinity. The case of -1
    // at 18 points is the telling one: -1.5 must give -2, while plain integer division would give
    // -1. With offset 1 and kern -2 at 24 points, the sum -1 doubles to -2.
    const Case cases[] = {
        {0, 0, 12, 0},   {2, 0, 12, 2}, {1, 0, 18, 1}, // 1.5 rounds down
        {-1, 0, 18, -2},                               // -1.5 rounds down too
        {1, -2, 12, -1},                               // kernMax is added to every offset
        {1, -2, 24, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + " kern " + std::to_string(c.kernMax) +
                     " size " + std::to_string(c.size));
        const std::vector<uint8_t> resource = blockFont(3, c.offset, c.kernMax);
        const Point at(50, 50);
        const Pixels ink = drawText(Font(resource), "A", c.size, Style(), at).ink;
        ASSERT_FALSE(ink.empty());
        // The set is ordered by column first, so its first element is the leftmost ink.
        EXPECT_EQ(ink.begin()->first - at.h, c.firstColumn);
    }
}

TEST(FontDraw, OtherCodesDrawAsTheMissingGlyph) {
    const std::vector<uint8_t> resource = blockFont(3, 0, 0);
    const Font font(resource);
    EXPECT_EQ(font.width("A", 12, Style()), 4);
    // "@" and "B" are the codes directly below and above the font's only character. All three
    // codes fall back to the missing glyph, so the width is 3 x 2 = 6.
    EXPECT_EQ(font.width("B@\x7f", 12, Style()), 6);
    EXPECT_TRUE(drawText(font, "B", 12, Style()).ink.empty());
}

// Malformed resources: every fault is a FontError, never a read outside the bytes
// (the sanitizer build watches for that).

std::vector<uint8_t> systemFontBytes() {
    // A copy, so that the fault tests can cut and overwrite it without touching the shared
    // resource.
    return {SystemResources::chicago12.begin(), SystemResources::chicago12.end()};
}

// The inverse of word(). Only the low 16 bits are kept, so -1 and 0xFFFF write the same bytes. The
// position is not checked and must leave room for two bytes.
void putWord(std::vector<uint8_t>& r, size_t at, int64_t value) {
    r[at] = static_cast<uint8_t>((value >> 8) & 0xFF);
    r[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

// The last table ends exactly at the end of the resource, so even a cut of one byte must be
// noticed. The whole resource is parsed afterwards, to show that the refusals come from the
// length.
TEST(FontParse, EveryTruncationIsRefused) {
    const std::vector<uint8_t> whole = systemFontBytes();
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        // The braces matter: Font(cut); as a statement would declare a variable named cut instead
        // of building a font from the bytes.
        EXPECT_THROW(Font{cut}, FontError);
    }
    EXPECT_NO_THROW(Font{whole});
}

TEST(FontParse, InconsistentTablesAreRefused) {
    const std::vector<uint8_t> whole = systemFontBytes();
    const size_t locStart = 26 + 2 * static_cast<size_t>(word(whole, 24)) * 15;
    const size_t tableStart = static_cast<size_t>(16 + 2 * word(whole, 16));
    struct Case {
        const char* fault;
        size_t at;
        int64_t value;
    };
    // Each case breaks one word of a good resource. Entry 66 of the locations is where code 65
    // ends, so 0 there puts its end before its start. Entry 218 is the last location, and entry
    // 217 of the offset/width table belongs to the missing glyph.
    const Case cases[] = {
        {"last character below the first", 4, -1},
        {"last character beyond 255", 4, 300},
        {"negative first character", 2, -5},
        {"strike height 0", 14, 0},
        {"negative strike height", 14, -15},
        {"negative row width", 24, -1},
        {"row width beyond the resource", 24, 0x7FFF},
        {"table location past the end", 16, 0x7FFF},
        {"negative table location", 16, -20},
        {"table location inside the location table", 16, word(whole, 16) - 4},
        {"location running backwards", locStart + 2 * 66, 0},
        {"location past the strike", locStart + 2 * 218, 0xFFFF},
        {"missing glyph not in the font", tableStart + 2 * 217, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A fresh copy for each case, so that a fault cannot be hidden by the one before it.
        std::vector<uint8_t> bad = whole;
        putWord(bad, c.at, c.value);
        EXPECT_THROW(Font{bad}, FontError);
    }
}

// Every header word set to the values that break parsers: the font is refused, or it
// draws inside its glyph box and advances by its width, as the fuzz target demands.
TEST(FontParse, AnyHeaderValueEitherFailsOrDrawsSafely) {
    const std::vector<uint8_t> whole = systemFontBytes();
    // Code 1 is added so that the missing glyph is drawn too.
    const std::string text = printableAscii() + "\xC2\xA9\x01";
    int64_t parsed = 0;
    int64_t refused = 0;
    for (size_t at = 0; at < 26; at += 2) {
        // These are the edges of a 16-bit word: zero, one, a full low byte, the largest positive
        // value and, read as signed, -32768 and -1. Thirteen header words make 78 trials.
        for (int64_t value : {0x0000, 0x0001, 0x00FF, 0x7FFF, 0x8000, 0xFFFF}) {
            SCOPED_TRACE("word " + std::to_string(at) + " = " + std::to_string(value));
            std::vector<uint8_t> odd = whole;
            putWord(odd, at, value);
            try {
                const Font font(odd);
                // Reached only when the constructor did not throw, so this counts the odd headers
                // that still made a font.
                ++parsed;
                for (int64_t size : {12, 48})
                    for (Style face :
                         {Style(), Style{Style::bold, Style::outline, Style::underline}}) {
                        SCOPED_TRACE("size " + std::to_string(size));
                        const FontDrawFaults faults = fontDrawFaults(font, text, size, face);
                        EXPECT_EQ(faults.rowsOutside, 0);
                        EXPECT_FALSE(faults.advanceDiffers);
                    }
            } catch (const FontError&) {
                ++refused;
            }
        }
    }
    // Guards the test itself: if every header were refused, the drawing checks above would never
    // run, and the test would pass without having tried them.
    EXPECT_GT(parsed, 0) << "some odd headers still make a font";
    EXPECT_GT(refused, 0) << "and some are refused";
}

// The generator: a malformed glyph file is reported with its line and writes nothing.

struct GeneratorRun {
    // The raw result of pclose, or -1 when the command could not be started. It is not a plain
    // exit code, so compare it only with zero.
    int status;
    std::string messages;
    bool wroteOutput;
    std::string output;
};

// Runs the real generator on a text and brings its messages and output back as strings, so callers
// never need the paths in the temporary directory.
GeneratorRun runFontGen(const std::string& glyphText) {
    const TempDirectory dir;
    const std::filesystem::path input = dir.path / "Trial.glyphs";
    const std::filesystem::path output = dir.path / "Trial.cpp";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the generator reads it.
    std::ofstream(input) << glyphText;
    // popen captures only standard output, so standard error is joined to it; otherwise messages
    // written there would be missing from the result.
    const std::string command = std::string(KT_BINARY_DIR) + "/kt_fontgen " + input.string() + " " +
                                output.string() + " 2>&1";
    GeneratorRun run{0, "", false, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, "cannot start kt_fontgen", false, ""};
    // Lines longer than 255 characters arrive in pieces and are joined again by the appending
    // loop. Reading to the end before pclose keeps the generator from stalling on a full pipe.
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) run.messages += buffer;
    // pclose waits for the generator to end, so the check for the output file has to come after
    // it.
    run.status = pclose(pipe);
    run.wroteOutput = std::filesystem::exists(output);
    if (run.wroteOutput) run.output = wholeFile(output);
    return run;
}

std::string glyphSource() {
    return wholeFile(std::filesystem::path(KT_SOURCE_DIR) / "core" / "quickdraw" /
                     "SystemFont.glyphs");
}

// Changes only the first match and works on its own copy of the text. If the glyph file no longer
// holds the searched words, the test fails here by name, and not only later through a puzzling
// result.
std::string replacedOnce(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(FontGen, TheGlyphFileBuildsAndMatchesTheCompiledFont) {
    const GeneratorRun run = runFontGen(glyphSource());
    EXPECT_EQ(run.status, 0) << run.messages;
    ASSERT_TRUE(run.wroteOutput);
    // Byte for byte against the source generated in the build directory, so the same glyph file
    // must give the same output whatever the input and output files are called.
    EXPECT_EQ(run.output,
              wholeFile(std::filesystem::path(KT_BINARY_DIR) / "generated" / "SystemFont.cpp"));
}

TEST(FontGen, MalformedGlyphFilesFailWithTheirLine) {
    const std::string good = glyphSource();
    const std::string firstGlyph = "char 32 advance 4 offset 0";
    struct Case {
        const char* fault;
        std::string text;
        const char* message;
    };
    // Each case is the real glyph file with one edit, paired with words the message must contain.
    // The patterns with line breaks match whole picture rows: dropping one "##.##" row leaves that
    // picture a row short of 15. The missing-glyph case cuts the text off at its last "missing
    // advance" line.
    const Case cases[] = {
        {"misspelt keyword", replacedOnce(good, firstGlyph, "char 32 advanse 4 offset 0"),
         "expected \"char <code> advance <n> offset <n>\""},
        {"code beyond last", replacedOnce(good, firstGlyph, "char 300 advance 4 offset 0"),
         "outside first-last"},
        {"advance not a number", replacedOnce(good, firstGlyph, "char 32 advance 4x offset 0"),
         "not a number: \"4x\""},
        {"advance too large", replacedOnce(good, firstGlyph, "char 32 advance 256 offset 0"),
         "advance must be 0-255"},
        {"offset left of the pen", replacedOnce(good, firstGlyph, "char 32 advance 4 offset -1"),
         "offset must be 0-127"},
        {"glyph given twice", replacedOnce(good, "char 33 ", "char 32 "), "defined twice"},
        {"stray character in a row", replacedOnce(good, "\n##.##\n", "\n##x##\n"),
         "holds only '#' and '.'"},
        {"ragged rows", replacedOnce(good, "\n##.##\n", "\n##.###\n"), "same width"},
        {"picture too short", replacedOnce(good, "\n##.##\n##.##\n", "\n##.##\n"),
         "the picture needs 15 rows"},
        {"metric after a glyph", good + "\nascent 12\n", "must come before the first glyph"},
        {"no missing glyph", good.substr(0, good.rfind("\nmissing advance")),
         "missing-character glyph is not defined"},
        {"unknown line", replacedOnce(good, "leading 1", "leading 1\nwidth 9"), "unknown line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const GeneratorRun run = runFontGen(c.text);
        EXPECT_NE(run.status, 0);
        // A failed run must leave no output file, or a later build step could take a partial font
        // for a finished one.
        EXPECT_FALSE(run.wroteOutput);
        // The prefix is the input's name as runFontGen chose it, so renaming the trial file there
        // means changing it here as well.
        EXPECT_NE(run.messages.find("Trial.glyphs:"), std::string::npos) << run.messages;
        EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
    }
}

} // namespace
