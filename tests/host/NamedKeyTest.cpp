// NamedKeyTest.cpp — the bytes of the keys that type no text, which the game reads as
// its editing and arrow keys, and which no typed text can also give.
#include "host/NamedKey.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/TextKey.h"

TEST(NamedKey, EachKeyHasTheGamesByteAndNoTypedTextGivesIt) {
    struct Case {
        NamedKey key;
        uint8_t byte;
    };
    const Case cases[] = {
        {NamedKey::enter, 13},      {NamedKey::backspace, 8}, {NamedKey::escape, 27},
        {NamedKey::keypadEnter, 3}, {NamedKey::tab, 9},       {NamedKey::left, 28},
        {NamedKey::right, 29},      {NamedKey::up, 30},       {NamedKey::down, 31},
    };
    std::set<uint8_t> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(namedKeyByte(c.key), c.byte);
        EXPECT_TRUE(seen.insert(c.byte).second) << "two keys give the same byte";
        const std::string text(1, static_cast<char>(c.byte));
        EXPECT_EQ(keyForText(text), std::nullopt) << "the byte would arrive twice";
    }
}
