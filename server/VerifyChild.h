// VerifyChild.h — the verifier as the server runs it: a child process of its own
// (`kiv-tesmarok-server --verify`) that reads one recording on standard input, shuts
// itself in (Sandbox::confine), replays it headless with the game's own core and writes
// its Verdict on standard output.
//
// What one verification may cost is bounded by what real play needs (the recording
// format's document gives the figures): the bytes a recording unpacks to, for each byte
// of it and for each recorded second, and the calls the game makes in one tick; the
// replay's CPU time is then at most the game's own work for the ticks recorded.
#pragma once

#include <cstdint>

namespace VerifyChild {

// The longest recording it replays, and the longest game it accepts in one.
inline constexpr int64_t maxRecordingSeconds = 24 * 60 * 60;
inline constexpr int64_t maxGameSeconds = 6 * 60 * 60;
inline constexpr int64_t maxBytes = 1 << 20;
// Real play unpacks to some 27 bytes a packed byte and 1.8 KB a recorded second.
inline constexpr int64_t maxUnpackedPerPackedByte = 64;
inline constexpr int64_t maxUnpackedPerSecond = 8 << 10;
inline constexpr int64_t unpackedAllowance = 64 << 10; // the score file read, the first blocks
// The desktop and the page make at most some 40 calls a tick.
inline constexpr int64_t maxCallsPerTick = 400;

[[noreturn]] void run();

} // namespace VerifyChild
