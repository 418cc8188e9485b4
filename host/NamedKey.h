// NamedKey.h — the keys that type no text and the byte each gives the game, one table for
// every host: the desktop finds them by key code, the page by key name. Every other key
// reaches the game by the text it types (TextKey.h), never as a named key too.
#pragma once

#include <cstdint>

enum class NamedKey { enter, backspace, escape, keypadEnter, tab, left, right, up, down };

uint8_t namedKeyByte(NamedKey key);
