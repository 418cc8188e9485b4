// ReplayRun.h — the headless replay: the game on a replay host as fast as it runs,
// pictures of the screen at the recording's end, at its screenshot marks and, on
// request, every so many seconds, and one closing line on standard output.
//
//   ReplayRun::run({"game.ktreplay", "out", 1, 10.0}); // never returns
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "headless/Replay.h"
#include "headless/ReplayHost.h"

class Game;

namespace ReplayRun {

struct Request {
    std::string file;
    std::string directory;
    int64_t scale = 1;
    std::optional<double> every; // seconds between pictures
};

// The recording, or one line on standard error naming the file and what is wrong with
// it, and the end of the process with status 2.
Replay::File loadOrExit(const std::string& path);

// "replay: seconds=S ticks=T score1=A score2=B wave=W status=...", the wave the player
// whose turn it is plays; without a game, only the clock and the status.
std::string endLine(const ReplayHost& host, const Game* game, const ReplayHost::Ending& ending);

// "replay-0010.png" for second 10.
std::string everyName(int64_t second);
// "shot-001.png" for the first mark.
std::string shotName(int64_t number);

[[noreturn]] void run(const Request& request);

} // namespace ReplayRun
