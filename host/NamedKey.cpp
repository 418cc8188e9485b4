// NamedKey.cpp — the bytes of the keys that type no text.
#include "host/NamedKey.h"

// All these bytes lie below 32, where keyForText answers nothing, so no named key shares a byte
// with typed text.
uint8_t namedKeyByte(NamedKey key) {
    switch (key) {
    case NamedKey::enter:
        return 13;
    case NamedKey::backspace:
        return 8;
    case NamedKey::escape:
        return 27;
    case NamedKey::keypadEnter:
        return 3;
    case NamedKey::tab:
        return 9;
    case NamedKey::left:
        return 28;
    case NamedKey::right:
        return 29;
    case NamedKey::up:
        return 30;
    case NamedKey::down:
        return 31;
    }
    // Reached only by a value outside the enumeration.
    return 0;
}
