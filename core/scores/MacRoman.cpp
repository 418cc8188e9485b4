// MacRoman.cpp — the Mac OS Roman table and the conversions between it and UTF-8.
#include "scores/MacRoman.h"

#include <map>

namespace {

// One character read from UTF-8: its value (U+FFFD for a byte that does not start a
// well-formed sequence: stray continuation, truncated, overlong, surrogate, too large)
// and the bytes it took.
struct Step {
    char32_t character;
    size_t length;
};

constexpr char32_t replacement = 0xFFFD;

// `at` must lie inside the text, as both callers check. The lead byte gives the length and the top
// bits, and each continuation byte adds six more: C3 AB gives 3, then 3 << 6 | 2B = EB, "ë". A
// failure always takes just one byte, so reading resumes at the very next one: E2 41 gives U+FFFD
// and then "A".
Step stepUtf8(std::string_view text, size_t at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80) return {lead, 1};
    size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        // Continuation bytes 80-BF and the values F8-FF cannot start a sequence.
        return {replacement, 1};
    }
    // Checked before the loop, which would otherwise read past the end of the text.
    if (at + length > text.size()) return {replacement, 1};
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(text[at + k]);
        if ((next & 0xC0) != 0x80) return {replacement, 1};
        value = value << 6 | (next & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    // Bit patterns alone let these through: C0 80 would be an overlong zero, ED A0 80 the
    // surrogate D800, and F4 90 80 80 would be 110000, above the last character.
    if (value < smallest || value > 0x10FFFF || surrogate) return {replacement, 1};
    return {value, length};
}

// Bytes 0x00-0x7F are ASCII; the upper half, eight to a line from 0x80.
constexpr std::array<char32_t, 128> upperHalf = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7, // F8
};

// Byte 0x91 is entry 0x11 of the upper half, 0x00EB or "ë".
constexpr std::array<char32_t, 256> makeTable() {
    std::array<char32_t, 256> t{};
    for (size_t b = 0; b < 128; ++b) t[b] = static_cast<char32_t>(b);
    for (size_t b = 0; b < 128; ++b) t[128 + b] = upperHalf[b];
    return t;
}

// The inverse of the table, built once at the first call. If two bytes stood for the same
// character, the higher one would win, so the table's entries need to stay distinct for decoded
// bytes to encode back to themselves.
const std::map<char32_t, uint8_t>& byteOfCharacter() {
    static const std::map<char32_t, uint8_t> bytes = [] {
        std::map<char32_t, uint8_t> m;
        for (size_t b = 0; b < 256; ++b) m[MacRoman::table[b]] = static_cast<uint8_t>(b);
        return m;
    }();
    return bytes;
}

} // namespace

// A constant expression, so the table is filled before any dynamic initialization runs and other
// static objects can use it.
const std::array<char32_t, 256> MacRoman::table = makeTable();

std::string MacRoman::decode(std::span<const uint8_t> bytes) {
    std::string text;
    for (const uint8_t b : bytes) Utf8::append(text, table[b]);
    return text;
}

// Gives exactly one byte per decoded character. Malformed input arrives here as U+FFFD, which the
// table does not hold, and so takes the same "?" path as any character the set lacks.
std::vector<uint8_t> MacRoman::encode(std::string_view utf8) {
    const auto& bytes = byteOfCharacter();
    std::vector<uint8_t> out;
    for (const char32_t c : Utf8::decode(utf8)) {
        const auto found = bytes.find(c);
        out.push_back(found == bytes.end() ? uint8_t{'?'} : found->second);
    }
    return out;
}

std::u32string Utf8::decode(std::string_view text) {
    std::u32string characters;
    // Ends on any input, since a step takes at least one byte.
    for (size_t at = 0; at < text.size();) {
        const Step s = stepUtf8(text, at);
        characters.push_back(s.character);
        at += s.length;
    }
    return characters;
}

// Writes the shortest form, the reverse of stepUtf8: U+20AC takes the three-byte branch and
// becomes E2 82 AC. Shifts bind tighter than & and |, so the unbracketed ones come first.
void Utf8::append(std::string& out, char32_t c) {
    const auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | c >> 6);
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | c >> 12);
        byte(0x80 | (c >> 6 & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | c >> 18);
        byte(0x80 | (c >> 12 & 0x3F));
        byte(0x80 | (c >> 6 & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

// Cuts only between characters: three characters of "Zoë!" are the four bytes of "Zoë". A
// malformed byte counts as one character and is copied as it is, not replaced.
std::string Utf8::prefix(std::string_view text, size_t count) {
    size_t at = 0;
    for (size_t n = 0; n < count && at < text.size(); ++n) at += stepUtf8(text, at).length;
    return std::string(text.substr(0, at));
}
