// Names.h — a name sent with a recording, for a game that asked for none, held to the
// game's own rules: what the name dialog keeps (the first 19 characters) in what the
// score file can hold (Mac OS Roman). Control characters are refused, since the
// dialog's typing never enters them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/Records.h"

namespace Names {

// The name as the table keeps it, or nothing when it is not well-formed UTF-8 or holds
// a control character.
std::optional<std::string> submitted(std::string_view utf8);

} // namespace Names
