// TextKey.h — the game's key byte for the text a key types, in Mac OS Roman; shared by
// the desktop window and the browser page, which both report keys by the text they type.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The byte of typed text: exactly one character that Mac OS Roman has, or none (the key
// is then ignored). Control characters are never typed text.
std::optional<uint8_t> keyForText(std::string_view utf8);
