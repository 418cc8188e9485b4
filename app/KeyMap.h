// KeyMap.h — which byte a key gives the game. The keys that type no text (Return,
// Backspace, Escape, keypad Enter, Tab and the arrows) are taken from the key-down event
// by their key code; every other key from the text it types, in Mac OS Roman. Each key
// therefore reaches the game once, from exactly one of the two events.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "host/TextKey.h"

// The byte of a key that types no text, or none for any other key.
std::optional<uint8_t> keyForKeycode(SDL_Keycode key);

// A key does one thing: the text a key types after it was taken as the program's
// command (Ctrl+1, Cmd+Q) never reaches the game. The text event follows its key-down
// event; which modifiers are held by the time it is handled says nothing (a quick
// Ctrl+1 is often released by then), so the key-down decides.
class CommandText {
public:
    // Every key-down, and whether the program took it as a command.
    void keyDown(bool command) { afterCommand = command; }
    // A text event: true when it may reach the game.
    bool passes() { return !std::exchange(afterCommand, false); }

private:
    bool afterCommand = false;
};
