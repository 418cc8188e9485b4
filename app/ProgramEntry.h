// ProgramEntry.h — the command line: "--snapshot DIR" (with "--2x") runs the snapshot
// runner headless, with "--replay FILE" (or FILE on its own) the headless replay;
// "--help" and "--version" answer and end; no mode option starts the desktop, recorded or
// watching a recording. Options follow GNU's forms ("--snapshot=DIR" too, "--" ends the
// options). One it does not know, one without its value, one out of place or one that
// the others would make pointless ends the program with one line and a pointer to
// --help on standard error, status 2. Standard output that cannot be written ends it
// with one line and status 1.
#pragma once

#include <cstdint>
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

// The options of recording, replaying and sending: "--record FILE" (with "--overwrite"
// to replace a file that is there), "--replay FILE", "--every SECONDS" (a tick or more,
// kept in ticks), "--at SECONDS", "--from SECONDS" (0 or more) and "--score-server URL".
struct ReplayOptions {
    std::optional<std::string> record;
    bool overwrite = false;
    std::optional<std::string> replay;
    std::optional<int64_t> everyTicks;
    std::optional<int64_t> atTick;
    double from = 0;
    std::optional<std::string> scoreServer; // where finished runs go; none: nowhere
    bool operator==(const ReplayOptions&) const = default;
};

// What the command line asks for.
struct CommandLine {
    enum class Mode { desktop, snapshot, help, version };
    Mode mode = Mode::desktop;
    std::optional<SnapshotRequest> snapshot; // with Mode::snapshot
    ReplayOptions replay;
    bool operator==(const CommandLine&) const = default;
};

// The request the arguments (program path first) make, or the one line that says what
// is wrong with them.
std::variant<CommandLine, std::string> commandLine(const std::vector<std::string>& args);

// Every option and environment variable, one a line, for --help and after a bad option.
const std::string& usage();

// Starts the desktop with the recording and replay options and the environment's aids
// for it.
using DesktopStart = std::function<int(const ReplayOptions&, const DesktopAids&)>;

// Runs the chosen mode, with what the environment asks of it, and returns the process's
// exit status.
int programEntry(const std::vector<std::string>& args, const DesktopStart& startDesktop);
