// ClosingLine.cpp — the closing figures and the one line a replay ends with.
#include "replay/ClosingLine.h"

#include <cstdio>

#include "game/Game.h"

namespace Replay {

// Gathers a replay's final figures from the host and, when there is one, the game, then formats
// them as one line of text.
std::string Result::line() const {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds());
    std::string out = std::string("replay: seconds=") + text + " ticks=" + std::to_string(ticks);
    if (played)
        out += " score1=" + std::to_string(score1) + " score2=" + std::to_string(score2) +
               " wave=" + std::to_string(wave);
    return out + " status=" + ending.describe();
}

Result resultOf(const ReplayHost& host, const Game* game, const ReplayHost::Ending& ending) {
    Result r;
    r.ending = ending;
    r.ticks = host.tick();
    // With a null game, played stays false and line() omits the scores and wave.
    if (game) {
        r.played = true;
        r.score1 = game->gScore1;
        r.score2 = game->gScore2;
        // Any gPlayer value other than 2 selects player 1's wave.
        r.wave = game->gPlayer == 2 ? game->gWave2 : game->gWave1;
    }
    return r;
}

} // namespace Replay
