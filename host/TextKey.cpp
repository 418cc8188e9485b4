// TextKey.cpp — typed text to a Mac OS Roman byte.
#include "host/TextKey.h"

#include <algorithm>
#include <string>

#include "quickdraw/Utf8.h"
#include "toolbox/MacRoman.h"

// Not MacRoman::encode, which turns what the set lacks into "?": a key the set cannot
// type is ignored, not typed as a question mark.
std::optional<uint8_t> keyForText(std::string_view utf8) {
    const std::u32string characters = Utf8::decode(utf8);
    if (characters.size() != 1 || characters[0] < U' ' || characters[0] == U'\x7F')
        return std::nullopt;
    const auto& table = MacRoman::table;
    const auto found = std::find(table.begin(), table.end(), characters[0]);
    if (found == table.end()) return std::nullopt;
    return static_cast<uint8_t>(found - table.begin());
}
