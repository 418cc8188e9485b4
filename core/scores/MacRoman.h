// MacRoman.h — the Mac OS Roman character set, the one the score file keeps its names in,
// converted to and from the core's UTF-8 text.
//
//   std::vector<uint8_t> bytes = MacRoman::encode("Zoë");   // 5A 6F 91
//   std::string text = MacRoman::decode(bytes);             // "Zoë"
//
// Every byte decodes. Encoding is lossy: a character the set lacks, and every byte of
// malformed UTF-8, becomes "?".
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct MacRoman {
    // The Unicode character of every byte, 0x00-0xFF.
    static const std::array<char32_t, 256> table;

    static std::string decode(std::span<const uint8_t> bytes);
    static std::vector<uint8_t> encode(std::string_view utf8);
};

// UTF-8 helpers shared by the score code.
struct Utf8 {
    // The Unicode characters of the text; each byte that does not start a well-formed
    // sequence is one U+FFFD.
    static std::u32string decode(std::string_view text);
    static void append(std::string& out, char32_t character);
    // The first `count` characters of the text (all of it when it is shorter).
    static std::string prefix(std::string_view text, size_t count);
};
