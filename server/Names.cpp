// Names.cpp — cutting and checking a submitted name.
#include "server/Names.h"

#include "quickdraw/Utf8.h"
#include "toolbox/MacRoman.h"

namespace Names {

std::optional<std::string> submitted(std::string_view utf8) {
    for (size_t at = 0; at < utf8.size();) {
        const Utf8::Step s = Utf8::step(utf8, at);
        const bool control = s.character < 0x20 || (s.character >= 0x7F && s.character < 0xA0);
        if (control || s.character == Utf8::replacement) return std::nullopt;
        at += s.length;
    }
    // A character Mac OS Roman lacks becomes "?", as in the game's own score file.
    return MacRoman::decode(MacRoman::encode(Utf8::prefix(utf8, nameCharactersKept)));
}

} // namespace Names
