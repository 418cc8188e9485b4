// WebKeys.cpp — browser key names to the game's key bytes.
#include "WebKeys.h"

#include <array>
#include <utility>

#include "host/TextKey.h"

std::optional<uint8_t> keyForBrowserKey(std::string_view key, std::string_view code) {
    if (code == "NumpadEnter") return 3;
    static constexpr std::array<std::pair<std::string_view, uint8_t>, 9> named{{
        {"Enter", 13},
        {"Backspace", 8},
        {"Escape", 27},
        {"Tab", 9},
        {"ArrowLeft", 28},
        {"ArrowRight", 29},
        {"ArrowUp", 30},
        {"ArrowDown", 31},
        {"Spacebar", 32}, // older browsers' name of the space bar
    }};
    for (const auto& [name, byte] : named)
        if (key == name) return byte;
    return keyForText(key);
}
