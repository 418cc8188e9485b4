// KeyMap.cpp — the key codes of the keys that type no text.
#include "app/KeyMap.h"

#include "host/NamedKey.h"

namespace {

std::optional<NamedKey> namedKeyOf(SDL_Keycode key) {
    switch (key) {
    case SDLK_RETURN:
        return NamedKey::enter;
    case SDLK_BACKSPACE:
        return NamedKey::backspace;
    case SDLK_ESCAPE:
        return NamedKey::escape;
    case SDLK_KP_ENTER:
        return NamedKey::keypadEnter;
    // SDL's text input drops control characters, so the Tab character comes from here.
    case SDLK_TAB:
        return NamedKey::tab;
    case SDLK_LEFT:
        return NamedKey::left;
    case SDLK_RIGHT:
        return NamedKey::right;
    case SDLK_UP:
        return NamedKey::up;
    case SDLK_DOWN:
        return NamedKey::down;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<uint8_t> keyForKeycode(SDL_Keycode key) {
    const std::optional<NamedKey> named = namedKeyOf(key);
    if (!named) return std::nullopt;
    return namedKeyByte(*named);
}
