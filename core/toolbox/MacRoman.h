// MacRoman.h — the Mac OS Roman character set of the emulated machine: its key codes and
// the names in the score file, converted to and from the core's UTF-8 text.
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
