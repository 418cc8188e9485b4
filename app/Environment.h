// Environment.h — every KT_* variable the program reads, read in this one place as it
// starts: the snapshot runner's (KT_NOPLAY, KT_DEBUG, KT_WAV, KT_WAV_START) and the
// desktop's aids for its tests and benchmarks (KT_CAPTURE, KT_AUTOCLICK, KT_LATENCYLOG,
// KT_LATENCYWATCH, KT_AUDIOLOG, KT_TAP). A player sets none of them.
//
//   const Environment environment = Environment::read();
//   Snapshot::run(directory, scale, environment.snapshot);
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "headless/Snapshot.h"
#include "quickdraw/Geometry.h"
#include "quickdraw/Screen.h"

// What the desktop does only for its tests and benchmarks; nothing when none is set.
struct DesktopAids {
    // KT_CAPTURE=DIR: the shown picture, cursor included, every 3 s as DIR/app01.png, ...
    std::optional<std::filesystem::path> captureDirectory;
    // KT_AUTOCLICK=SECONDS: one click at the notice's centre that long after the start.
    std::optional<double> autoClickDelay;
    // KT_LATENCYLOG=FILE: the latency probe's log (LatencyProbe.h).
    std::optional<std::string> latencyLog;
    // KT_LATENCYWATCH="left,top,right,bottom": the rectangle the probe watches.
    Rect latencyWatch = Rect(0, 0, Screen::width, Screen::height);
    // KT_AUDIOLOG: a line on standard error for every buffer the audio output renders.
    bool audioLog = false;
    // KT_TAP=FILE: the mixed output recorded to a sound file.
    std::optional<std::string> tap;
};

struct Environment {
    Snapshot::Options snapshot;
    DesktopAids desktop;

    // The process's environment.
    static Environment read();
    // From `lookup`, which answers a variable's value or null when it is unset.
    static Environment read(const std::function<const char*(const char*)>& lookup);
};

// Where the per-user data lives, by the XDG rule: XDG_DATA_HOME when it is an absolute
// path (set but empty, or relative, it is ignored), else $HOME/.local/share; none when
// HOME is no absolute path either.
std::optional<std::filesystem::path> dataHome(const char* xdgDataHome, const char* home);

// KT_AUTOCLICK's delay in seconds: a decimal number from 0 to longestAutoClick, none for
// anything else (a delay of 1e300 would overflow the clock; the reader says so in one
// line and clicks after 1 s).
inline constexpr double longestAutoClick = 3600;
std::optional<double> autoClickDelay(const char* text);
// KT_LATENCYWATCH's rectangle, kept on the screen; the whole screen unless the text is
// four whole numbers with commas between.
Rect latencyWatch(const char* text);
