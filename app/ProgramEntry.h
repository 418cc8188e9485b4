// ProgramEntry.h — chooses the mode from the command line: "--snapshot DIR" (with
// "--2x" anywhere) runs the snapshot runner headless, with "--replay FILE" the headless
// replay; anything else starts the desktop, which reads its own options.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct DesktopAids;

struct SnapshotRequest {
    std::string directory;
    int scale = 1;
    bool operator==(const SnapshotRequest&) const = default;
};

// The snapshot request the arguments (program path first) make, if any: the first
// "--snapshot" followed by an argument.
std::optional<SnapshotRequest> snapshotRequest(const std::vector<std::string>& args);

// The options of recording and replaying: "--record FILE", "--replay FILE",
// "--every SECONDS" (above 0) and "--from SECONDS" (0 or more).
struct ReplayOptions {
    std::optional<std::string> record;
    std::optional<std::string> replay;
    std::optional<double> every;
    double from = 0;
    bool operator==(const ReplayOptions&) const = default;
};

// The options, or the one line that says what is wrong with them.
std::variant<ReplayOptions, std::string> replayOptions(const std::vector<std::string>& args);
// The options, or that line on standard error and the end of the process with status 2.
ReplayOptions replayOptionsOrExit(const std::vector<std::string>& args);

// Starts the desktop with the arguments and the environment's aids for it.
using DesktopStart = std::function<int(const std::vector<std::string>&, const DesktopAids&)>;

// Reads the environment, runs the chosen mode and returns the process's exit status.
int programEntry(const std::vector<std::string>& args, const DesktopStart& startDesktop);
