// KeyMap.cpp — key codes and typed text to the game's key bytes.
#include "KeyMap.h"

#include <algorithm>

#include "quickdraw/Utf8.h"
#include "toolbox/MacRoman.h"

std::optional<uint8_t> keyForKeycode(SDL_Keycode key) {
    switch (key) {
    case SDLK_RETURN:
        return 13;
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_ESCAPE:
        return 27;
    case SDLK_KP_ENTER:
        return 3;
    // SDL's text input drops control characters, so the Tab character comes from here.
    case SDLK_TAB:
        return 9;
    case SDLK_LEFT:
        return 28;
    case SDLK_RIGHT:
        return 29;
    case SDLK_UP:
        return 30;
    case SDLK_DOWN:
        return 31;
    default:
        return std::nullopt;
    }
}

// Not MacRoman::encode, which turns what the set lacks into "?": a key the set cannot
// type is ignored, not typed as a question mark.
std::optional<uint8_t> keyForText(std::string_view utf8) {
    const std::u32string characters = Utf8::decode(utf8);
    if (characters.size() != 1 || characters[0] < U' ' || characters[0] == U'\x7F')
        return std::nullopt;
    const auto& table = MacRoman::table;
    const auto found = std::find(table.begin(), table.end(), characters[0]);
    if (found == table.end()) return std::nullopt;
    return static_cast<uint8_t>(found - table.begin());
}
