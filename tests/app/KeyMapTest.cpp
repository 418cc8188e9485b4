// KeyMapTest.cpp — the bytes keys give the game: the keys that type nothing by key code,
// the rest by their text in Mac OS Roman, or not at all.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include "app/KeyMap.h"

TEST(KeyMap, KeysThatTypeNoTextComeFromTheirKeyCode) {
    struct Case {
        SDL_Keycode key;
        std::optional<uint8_t> byte;
    };
    const Case cases[] = {
        {SDLK_RETURN, 13}, {SDLK_BACKSPACE, 8}, {SDLK_ESCAPE, 27}, {SDLK_KP_ENTER, 3},
        {SDLK_TAB, 9},     {SDLK_LEFT, 28},     {SDLK_RIGHT, 29},  {SDLK_UP, 30},
        {SDLK_DOWN, 31},   {SDLK_q, {}},        {SDLK_SPACE, {}},  {SDLK_7, {}},
        {SDLK_F1, {}},     {SDLK_DELETE, {}},   {SDLK_LSHIFT, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        EXPECT_EQ(keyForKeycode(c.key), c.byte);
    }
}

TEST(KeyMap, TypedTextIsOneMacRomanByteOrIgnored) {
    struct Case {
        const char* text;
        std::optional<uint8_t> byte;
    };
    const Case cases[] = {
        {"q", 113},
        {"Q", 81},
        {" ", 32},
        {"7", 55},
        {"?", 63},              // a real question mark, not a failed conversion
        {"\xC3\xA9", 0x8E},     // é
        {"\xE2\x82\xAC", 0xDB}, // €
        {"\xC3\x9F", 0xA7},     // ß
        {"\xE5\xAD\x97", {}},   // 字: not in the set, so ignored rather than typed as "?"
        {"ab", {}},             // more than one character
        {"", {}},
        {"\t", {}}, // control characters come from key codes, if at all
        {"\x7F", {}},
        {"\xFF", {}}, // malformed UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(keyForText(c.text), c.byte);
    }
}

// Ctrl+1 makes a key-down the program takes (the zoom) and then the text "1": the text
// never reaches the game, however quickly Ctrl was let go; other text does.
TEST(CommandText, TheTextOfACommandKeyGoesNowhere) {
    struct Step {
        enum { key, command, text } event;
        bool passes; // for text
    };
    struct Case {
        std::string label;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"a typed key", {{Step::key, false}, {Step::text, true}}},
        {"Ctrl+1", {{Step::command, false}, {Step::text, false}}},
        {"Ctrl+1, then 1",
         {{Step::command, false}, {Step::text, false}, {Step::key, false}, {Step::text, true}}},
        {"Ctrl+Q typing nothing, then q",
         {{Step::command, false}, {Step::key, false}, {Step::text, true}}},
        {"text from an input method", {{Step::text, true}, {Step::text, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CommandText filter;
        for (const Step& step : c.steps) {
            if (step.event == Step::text)
                EXPECT_EQ(filter.passes(), step.passes);
            else
                filter.keyDown(step.event == Step::command);
        }
    }
}
