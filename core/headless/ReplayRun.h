// ReplayRun.h — the headless replay: the game on a replay host as fast as it runs,
// pictures of the screen at the recording's end, at its screenshot marks and, on
// request, every so many ticks or at one tick, and one closing line on standard output.
//
//   ReplayRun::run({"game.ktreplay", "out", 1, 600}); // never returns
//   Replay::Result r = ReplayRun::replay(std::move(file)); // a program's own check
//   Replay::File f = ReplayRun::loadOrExit(path);          // a program's --replay
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "replay/ClosingLine.h"
#include "replay/Replay.h"

class Game;

namespace ReplayRun {

struct Request {
    std::string file;
    std::string directory;
    int64_t scale = 1;                 // of the end picture and marks that give no scale
    std::optional<int64_t> everyTicks; // a picture every so many ticks
    std::optional<int64_t> atTick;     // only the picture at this tick
};

// Replays the file headless with no pictures and returns how it ended; for a program
// that checks recordings (the process goes on).
Replay::Result replay(Replay::File file);

// The game's figures for a closing line (none without a game): the headless replay's,
// and the desktop's when it watches one.
std::optional<Replay::Figures> figuresOf(const Game* game);

// The recording at `path`, or one line on standard error naming the file and what is
// wrong with it, and the end of the process with status 2. A recording from another
// program version, or one whose end is damaged or cut off, is said so in one line, and
// plays. The headless runner and the desktop's --replay read their recordings through
// it: the layers below the runners never end the process.
Replay::File loadOrExit(const std::string& path);

// "replay-0000600.png" for tick 600.
std::string tickName(int64_t tick);
// "shot-001.png" for the first mark.
std::string shotName(int64_t number);

[[noreturn]] void run(const Request& request);

} // namespace ReplayRun
