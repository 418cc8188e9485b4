// WebKeys.cpp — browser key names to the game's key bytes.
#include "web/WebKeys.h"

#include <array>
#include <utility>

#include "host/NamedKey.h"
#include "host/TextKey.h"

// Goes from the most specific match to the least: the key's place, then its name, then the
// character it types. A key that matches no name takes whatever keyForText answers, which may be
// none.
std::optional<uint8_t> keyForBrowserKey(std::string_view key, std::string_view code) {
    // Tested before the table, since keypad Enter also reports the key name "Enter" and would
    // match there.
    if (code == "NumpadEnter") return namedKeyByte(NamedKey::keypadEnter);
    if (key == "Spacebar") return keyForText(" "); // older browsers' name of the space bar
    static constexpr std::array<std::pair<std::string_view, NamedKey>, 8> named{{
        {"Enter", NamedKey::enter},
        {"Backspace", NamedKey::backspace},
        {"Escape", NamedKey::escape},
        {"Tab", NamedKey::tab},
        {"ArrowLeft", NamedKey::left},
        {"ArrowRight", NamedKey::right},
        {"ArrowUp", NamedKey::up},
        {"ArrowDown", NamedKey::down},
    }};
    for (const auto& [name, namedKey] : named)
        if (key == name) return namedKeyByte(namedKey);
    return keyForText(key);
}
