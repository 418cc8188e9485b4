// MacRomanFuzz.cpp — the Mac OS Roman codec and the UTF-8 helpers on any bytes.
//
// As Mac OS Roman bytes: every byte decodes to one character, and encoding gives the
// same bytes back. As UTF-8 text: encoding gives one byte per character, is stable
// through a decode, and a prefix of n characters is the text's first n characters.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Check.h"
#include "quickdraw/Utf8.h"
#include "toolbox/MacRoman.h"

namespace {

void checkBytes(std::span<const uint8_t> bytes) {
    const std::string text = MacRoman::decode(bytes);
    const std::u32string characters = Utf8::decode(text);
    fuzzCheck(characters.size() == bytes.size(), "one character per byte");
    fuzzCheck(characters.find(U'\uFFFD') == std::u32string::npos, "decoded text is UTF-8");
    const std::vector<uint8_t> again = MacRoman::encode(text);
    fuzzCheck(std::ranges::equal(again, bytes), "encode(decode(bytes)) == bytes");
}

void checkText(std::string_view text, size_t count) {
    const std::u32string characters = Utf8::decode(text);
    const std::vector<uint8_t> encoded = MacRoman::encode(text);
    fuzzCheck(encoded.size() == characters.size(), "one byte per character");
    fuzzCheck(MacRoman::encode(MacRoman::decode(encoded)) == encoded, "encoding is stable");

    const std::string prefix = Utf8::prefix(text, count);
    fuzzCheck(text.starts_with(prefix), "a prefix starts the text");
    const std::u32string kept = Utf8::decode(prefix);
    const size_t expected = std::min(count, characters.size());
    fuzzCheck(kept == characters.substr(0, expected), "a prefix keeps the first characters");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    checkBytes(bytes);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkText(text, size == 0 ? 0 : data[0] % 32);
    return 0;
}
