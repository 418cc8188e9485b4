// FinishedGames.h — the games a run played to their end (no city left, or End Game), as
// a watcher of the game sees them: its players' scores and waves and the names they
// entered in the game's own name dialog, found as the entries it added to its top-ten
// table. A game broken off by Reset or by starting another is abandoned and proves
// nothing. It looks at the game's standing (at every clock reading of a replay, say),
// and changes nothing.
//
//   FinishedGames watch;                       // before the game is built
//   hooks.onClock = [&](double) { watch.look(game->standing(), host->tick()); };
//   ... game->run(); at the end: watch.look(game->standing(), tick); watch.games()
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/Records.h"
#include "game/Standing.h"

class FinishedGames {
public:
    struct Player {
        int64_t score = 0;
        int64_t wave = 0;
        std::optional<std::string> name; // none: the game asked for no name
        bool operator==(const Player&) const = default;
    };
    struct Finished {
        std::vector<Player> players; // player 1 first
        int64_t startTick = 0;
        int64_t endTick = 0;
        bool operator==(const Finished&) const = default;
    };

    // Notes a game beginning or ending since the last look, at this tick of the replay.
    void look(const Standing& game, int64_t tick);

    const std::vector<Finished>& games() const { return games_; }
    // Ticks the game in progress has run at this tick; 0 between games.
    int64_t playing(int64_t tick) const { return inGame_ ? tick - startTick_ : 0; }

private:
    void begin(const Standing& game, int64_t tick);
    void end(const Standing& game, int64_t tick);

    bool inGame_ = false;
    int64_t startTick_ = 0;
    int64_t players_ = 1;
    int64_t lastScore1_ = 0; // scores only grow within a game: a drop is a new game
    int64_t lastScore2_ = 0;
    HighScoreTable tableAtStart_{};
    std::vector<Finished> games_;
};
