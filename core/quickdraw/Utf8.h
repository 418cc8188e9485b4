// Utf8.h — reading and writing the core's UTF-8 text one Unicode character at a time.
//
//   for (size_t at = 0; at < text.size();) { Utf8::Step s = Utf8::step(text, at); ...; at +=
//   s.length; }
//
// A byte that does not start a well-formed sequence (a stray continuation, a truncated,
// overlong or surrogate sequence, a value past U+10FFFF) reads as one U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Utf8 {
    static constexpr char32_t replacement = 0xFFFD;

    // One character read at byte `at` (which must be inside the text) and the bytes it took.
    struct Step {
        char32_t character;
        size_t length;
    };
    static Step step(std::string_view text, size_t at);

    static std::u32string decode(std::string_view text);
    static void append(std::string& out, char32_t character);
    // The first `count` characters of the text (all of it when it is shorter).
    static std::string prefix(std::string_view text, size_t count);
};
