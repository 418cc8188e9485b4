// MacRomanTest.cpp — the Mac OS Roman table against Python's mac_roman codec, and the
// lossy encoding of the names written to the score file.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "quickdraw/Utf8.h"
#include "toolbox/MacRoman.h"

namespace {

// The code point of each byte 0x00-0xFF as Python's codec decodes it, one hex number a
// byte; empty when the interpreter cannot be run.
std::vector<char32_t> pythonTable() {
    const char* command = "/usr/bin/python3 -c \"import sys; sys.stdout.write(' '.join("
                          "'%x' % ord(bytes([b]).decode('mac_roman')) for b in range(256)))\"";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command, "r"), pclose);
    if (!pipe) return {};
    std::string output;
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) output += buffer.data();
    std::istringstream in(output);
    std::vector<char32_t> table;
    unsigned long value = 0;
    while (in >> std::hex >> value) table.push_back(static_cast<char32_t>(value));
    return table;
}

std::vector<uint8_t> bytesOf(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (const int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

} // namespace

TEST(MacRoman, TableMatchesPythonsCodecForEveryByte) {
    const std::vector<char32_t> expected = pythonTable();
    ASSERT_EQ(expected.size(), 256u) << "could not run /usr/bin/python3";
    for (size_t b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(MacRoman::table[b], expected[b]);
    }
}

TEST(MacRoman, EveryByteSurvivesDecodeThenEncode) {
    std::vector<uint8_t> all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
    EXPECT_EQ(MacRoman::encode(MacRoman::decode(all)), all);
}

TEST(MacRoman, EncodingIsLossy) {
    struct Case {
        std::string text;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"ACE", bytesOf({'A', 'C', 'E'})},
        {"Zo\u00EB \u20AC\u03C0", bytesOf({'Z', 'o', 0x91, ' ', 0xDB, 0xB9})},
        {"\u65E5\u672C", bytesOf({'?', '?'})},      // no Japanese in the set
        {"a\U0001F600b", bytesOf({'a', '?', 'b'})}, // nor emoji
        {"\x80x\xC3", bytesOf({'?', 'x', '?'})},    // stray and truncated bytes
        {"\xC0\xAF", bytesOf({'?', '?'})},          // an overlong "/"
        {"\xED\xA0\x80", bytesOf({'?', '?', '?'})}, // a surrogate
        {"\u0085", bytesOf({'?'})},                 // C1 controls are not in the set
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MacRoman::encode(c.text), c.bytes);
    }
}

TEST(Utf8, PrefixCountsCharactersNotBytes) {
    EXPECT_EQ(Utf8::prefix("h\u00E9llo", 2), "h\u00E9");
    EXPECT_EQ(Utf8::prefix("abc", 19), "abc");
    EXPECT_EQ(Utf8::prefix("abc", 0), "");
    EXPECT_EQ(Utf8::decode("a\u00E9\U0001F600"), (std::u32string{U'a', 0xE9, 0x1F600}));
}
