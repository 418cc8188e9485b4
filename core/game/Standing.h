// Standing.h — where the game stands, read-only, for those who watch it from outside (the
// games a replay proves, a replay's closing figures): whether a game is on, the players'
// scores and waves, the top-ten table and the last name typed. A view: it holds the
// game's table and name by reference, so it lives no longer than the game.
//
//   const Standing s = game.standing();  if (s.inGame) ... s.score1 ... s.wave()
#pragma once

#include <cstdint>
#include <string>

#include "game/Records.h"

struct Standing {
    bool inGame = false;      // a game is being played
    bool twoPlayers = false;  // the game on (or the last one) has two players
    bool breakingOff = false; // Reset, or a new game, breaks off what is running
    int64_t player = 1;       // whose turn it is
    int64_t score1 = 0;
    int64_t score2 = 0;
    int64_t wave1 = 0;
    int64_t wave2 = 0;
    const HighScoreTable& scores;
    const std::string& lastName; // as typed, before the table cut it

    // The wave of the player whose turn it is.
    int64_t wave() const { return player == 2 ? wave2 : wave1; }
};
