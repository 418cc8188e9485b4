// GameDialogs.h — the game's three dialogs, which it hands to the toolbox as it starts.
//
//   tb.setDialogTemplates(GameDialogs::templates());
//   tb.getNewDialog(GameDialogs::setupDialog, "");
#pragma once

#include <cstdint>

#include "toolbox/Toolbox.h"

namespace GameDialogs {

inline constexpr int64_t fileAlert = 300;   // the score file cannot be read or written
inline constexpr int64_t nameDialog = 301;  // a top-ten player types a name
inline constexpr int64_t setupDialog = 302; // the starting level and number of players

const Toolbox::DialogTemplates& templates();

} // namespace GameDialogs
