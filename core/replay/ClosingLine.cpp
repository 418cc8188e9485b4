// ClosingLine.cpp — the one line a replay ends with.
#include "replay/ClosingLine.h"

#include <cstdio>

#include "game/Game.h"

namespace Replay {

std::string closingLine(const ReplayHost& host, const Game* game,
                        const ReplayHost::Ending& ending) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", host.seconds());
    std::string line =
        std::string("replay: seconds=") + seconds + " ticks=" + std::to_string(host.tick());
    if (game) {
        const int64_t wave = game->gPlayer == 2 ? game->gWave2 : game->gWave1;
        line += " score1=" + std::to_string(game->gScore1) +
                " score2=" + std::to_string(game->gScore2) + " wave=" + std::to_string(wave);
    }
    return line + " status=" + ending.describe();
}

} // namespace Replay
