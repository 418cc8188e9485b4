// ClosingLine.h — how a replay ended, with the closing figures, and the one line on
// standard output a replay ends with, in the headless replay and when the desktop
// watches one. The game's figures come from the one who ran the game (its standing).
#pragma once

#include <optional>
#include <string>

#include "replay/ReplayHost.h"

namespace Replay {

// The game's figures at the replay's end.
struct Figures {
    int64_t score1 = 0;
    int64_t score2 = 0;
    int64_t wave = 0; // the wave of the player whose turn it is
};

struct Result {
    ReplayHost::Ending ending;
    int64_t ticks = 0;
    std::optional<Figures> figures; // a game ran, so the scores and the wave mean something
    double seconds() const { return TickClock::startOf(ticks); }
    // "replay: seconds=S ticks=T score1=A score2=B wave=W status=..."; without a game,
    // only the clock and the status.
    std::string line() const;
    // "a record is damaged (WHY), the replay ends there" when it ended at a damaged
    // record; none otherwise. For standard error, or the page's messages.
    std::optional<std::string> damageNote() const;
};

Result resultOf(const ReplayHost& host, const ReplayHost::Ending& ending,
                std::optional<Figures> figures);

} // namespace Replay
