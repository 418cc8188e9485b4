// ClosingLine.h — the one line on standard output a replay ends with, in the headless
// replay and when the desktop watches one.
#pragma once

#include <string>

#include "replay/ReplayHost.h"

class Game;

namespace Replay {

// "replay: seconds=S ticks=T score1=A score2=B wave=W status=...", the wave the player
// whose turn it is plays; without a game, only the clock and the status.
std::string closingLine(const ReplayHost& host, const Game* game, const ReplayHost::Ending& ending);

} // namespace Replay
