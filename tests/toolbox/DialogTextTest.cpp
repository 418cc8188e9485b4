// DialogTextTest.cpp — characters as the user counts them, "^0" and the word wrap of
// static texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolbox/DialogText.h"

namespace {
// Six pixels per byte: easy to reason about, and spaces count like letters.
int64_t sixEach(std::string_view s) { return static_cast<int64_t>(s.size()) * 6; }
} // namespace

TEST(DialogText, CountsAndCutsCodePointsNotBytes) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC"
                             "b"; // a é € b
    EXPECT_EQ(characterCount(text), 4);
    EXPECT_EQ(firstCharacters(text, 2), "a\xC3\xA9");
    EXPECT_EQ(firstCharacters(text, 3), "a\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(firstCharacters(text, 9), text);
    EXPECT_EQ(firstCharacters(text, -1), "");
}

TEST(DialogText, ReplacesEveryParam0AndNothingElse) {
    EXPECT_EQ(substituteParam0("Score file error: ^0", "Could not open file, Error = -43"),
              "Score file error: Could not open file, Error = -43");
    EXPECT_EQ(substituteParam0("^0 and ^0^", "x"), "x and x^");
    EXPECT_EQ(substituteParam0("^0", "^0"), "^0"); // the parameter is not searched again
    EXPECT_EQ(substituteParam0("Starting Level", "1"), "Starting Level");
}

TEST(DialogText, WrapsGreedilyKeepingEmptyWords) {
    struct Case {
        const char* text;
        int64_t maxWidth;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // The double space survives inside a line.
        {"top ten.  Please enter", 600, {"top ten.  Please enter"}},
        {"top ten.  Please enter", 6 * 16, {"top ten.  Please", "enter"}},
        // A line ending at the empty word keeps its trailing space; the next line does
        // not start with one.
        {"ten.  Please", 6 * 5, {"ten. ", "Please"}},
        // Exactly full fits; one pixel less does not.
        {"aaa bbb ccc", 6 * 7, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 6 * 7 - 1, {"aaa", "bbb", "ccc"}},
        // A word wider than the box is never broken.
        {"a verylongword b", 6 * 4, {"a", "verylongword", "b"}},
        {"", 60, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.maxWidth));
        EXPECT_EQ(wrapLines(c.text, c.maxWidth, sixEach), c.lines);
    }
}
