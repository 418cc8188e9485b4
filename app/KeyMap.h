// KeyMap.h — which byte a key gives the game. The keys that type no text (Return,
// Backspace, Escape, keypad Enter, Tab and the arrows) are taken from the key-down event
// by their key code; every other key from the text it types, in Mac OS Roman. Each key
// therefore reaches the game once, from exactly one of the two events.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>

#include "host/TextKey.h"

// The byte of a key that types no text, or none for any other key.
std::optional<uint8_t> keyForKeycode(SDL_Keycode key);
