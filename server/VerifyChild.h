// VerifyChild.h — the verifier as the server runs it: a child process of its own
// (`kiv-tesmarok-server --verify`) that reads one recording on standard input, shuts
// itself in (Sandbox::confine), replays it headless with the game's own core and writes
// its Verdict on standard output.
#pragma once

#include <cstdint>

namespace VerifyChild {

// The longest recording it replays, and the longest game it accepts in one.
inline constexpr int64_t maxRecordingSeconds = 24 * 60 * 60;
inline constexpr int64_t maxGameSeconds = 6 * 60 * 60;
inline constexpr int64_t maxBytes = 1 << 20;

[[noreturn]] void run();

} // namespace VerifyChild
