// Snapshot.h — the snapshot runner: drives the real game headless through fixed scenes
// and dialogs, writing PNG captures (and, on request, a WAV recording and diagnostic
// lines on standard error) at fixed moments of virtual time.
//
//   Snapshot::run("out", 1, options);  // never returns; the process ends when the game quits
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Snapshot {

// What the environment asks of a run (read by the program's Environment).
struct Options {
    bool noPlay = false;                // KT_NOPLAY: start no game
    bool debug = false;                 // KT_DEBUG: state and audio probe lines
    std::optional<std::string> wavPath; // KT_WAV: record 12 s of sound here
    double wavStart = 0;                // KT_WAV_START, seconds (a bad one records nothing)
};

// The virtual times of the audio probe lines.
inline constexpr double probeTimes[] = {2.0, 8.0, 15.0, 40.0, 45.0, 50.0};

// The four-letter name typed into the name dialog.
inline constexpr const char* playerName = "ZARA";

// Phase 1, the dialogs, then phase 2, the game from power-on, to its quit.
[[noreturn]] void run(const std::filesystem::path& to, int64_t scale, const Options& options);
// Phase 1: the setup, name and file-error dialogs captured in a world of their own.
void dialogs(const std::filesystem::path& to, int64_t scale);

// The run quits at this virtual time; the 12 s of KT_WAV must end by then.
inline constexpr double quitAt = 120.0;
inline constexpr double latestWavStart = quitAt - 12.0;

// Reads a KT_WAV_START value: 0 when absent, the number when its whole text is one from 0
// to latestWavStart, none for anything else (a recording the run would never finish).
std::optional<double> parseStart(const char* text);

} // namespace Snapshot
