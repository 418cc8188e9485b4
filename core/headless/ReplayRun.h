// ReplayRun.h — the headless replay: the game on a replay host as fast as it runs,
// pictures of the screen at the recording's end, at its screenshot marks and, on
// request, every so many seconds, and one closing line on standard output.
//
//   ReplayRun::run({"game.ktreplay", "out", 1, 10.0}); // never returns
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "replay/Replay.h"
#include "replay/ReplayHost.h"

namespace ReplayRun {

struct Request {
    std::string file;
    std::string directory;
    int64_t scale = 1;
    std::optional<double> every; // seconds between pictures
};

// "replay-0010.png" for second 10.
std::string everyName(int64_t second);
// "shot-001.png" for the first mark.
std::string shotName(int64_t number);

[[noreturn]] void run(const Request& request);

} // namespace ReplayRun
