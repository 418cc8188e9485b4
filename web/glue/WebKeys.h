// WebKeys.h — which byte a browser key gives the game, the same bytes as on the desktop:
// the keys that type no text by their name (KeyboardEvent.key), keypad Enter by its
// place (KeyboardEvent.code), every other key by the character it types, in Mac OS Roman.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The byte for a key, or none when the key is not the game's (the browser keeps it).
std::optional<uint8_t> keyForBrowserKey(std::string_view key, std::string_view code);
