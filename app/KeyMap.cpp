// KeyMap.cpp — the key codes of the keys that type no text.
#include "KeyMap.h"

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
