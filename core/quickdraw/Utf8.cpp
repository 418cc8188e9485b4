// Utf8.cpp — one decoder and one encoder for all of the core's text.
#include "quickdraw/Utf8.h"

#include <cstdint>

// Decodes and encodes UTF-8, with step as the single reader that decode and prefix advance by. Its
// length is at least 1, even for malformed input, so those loops always end.
Utf8::Step Utf8::step(std::string_view text, size_t at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80) return {lead, 1};
    size_t length = 0;
    char32_t value = 0;
    // The least value that needs this length; it exposes overlong forms, such as C0 80, which
    // decodes to 0, below 0x80.
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return {replacement, 1};
    }
    if (at + length > text.size()) return {replacement, 1};
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(text[at + k]);
        // Only the lead byte is consumed, so the bytes after it are read afresh: E2 82 41 gives
        // two replacements, then "A".
        if ((next & 0xC0) != 0x80) return {replacement, 1};
        // Each continuation adds six bits: C3 A9 gives 3, then 0xE9.
        value = value << 6 | (next & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < smallest || value > 0x10FFFF || surrogate) return {replacement, 1};
    return {value, length};
}

std::u32string Utf8::decode(std::string_view text) {
    std::u32string characters;
    for (size_t at = 0; at < text.size();) {
        const Step s = step(text, at);
        characters.push_back(s.character);
        at += s.length;
    }
    return characters;
}

// The value is not checked: a surrogate is written as three bytes that step would refuse.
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

// Cuts only between steps, so no well-formed character is split; a malformed byte counts as one
// and is copied unchanged.
std::string Utf8::prefix(std::string_view text, size_t count) {
    size_t at = 0;
    for (size_t n = 0; n < count && at < text.size(); ++n) at += step(text, at).length;
    return std::string(text.substr(0, at));
}
