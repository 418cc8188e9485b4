// ProgramEntry.cpp — the command line's modes and options, and its usage text.
#include "app/ProgramEntry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "Version.h"
#include "app/Environment.h"
#include "headless/ReplayRun.h"
#include "headless/Snapshot.h"

namespace {

using Args = std::vector<std::string>;

// The status of a command line the program cannot follow.
constexpr int usageStatus = 2;

// A value as the one line of an error shows it: in quotes, a control character (a line
// break typed into the argument, say) as "?".
std::string quoted(std::string value) {
    for (char& c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return "\"" + value + "\"";
}

std::optional<double> seconds(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The tick nearest to `seconds` of the recording.
int64_t ticksOf(double seconds) { return std::llround(seconds * 60.0); }

bool isHelp(std::string_view arg) { return arg == "-h" || arg == "--help"; }
bool isVersion(std::string_view arg) { return arg == "-V" || arg == "--version"; }

// An argument that is an option itself, so cannot be another option's value ("-1" can).
bool isOption(std::string_view arg) {
    return arg.starts_with("--") || isHelp(arg) || isVersion(arg);
}

// The options that take a value, and what each does with it; the first of each counts.
struct Reading {
    CommandLine line;
    bool doubled = false;
    bool from = false;
    std::optional<std::string> directory;
};

std::optional<std::string> readValue(Reading& r, std::string_view name, const std::string& value) {
    ReplayOptions& o = r.line.replay;
    if (name == "--snapshot") {
        if (!r.directory) r.directory = value;
    } else if (name == "--record") {
        if (!o.record) o.record = value;
    } else if (name == "--replay") {
        if (!o.replay) o.replay = value;
    } else if (name == "--score-server") {
        if (!o.scoreServer) o.scoreServer = value;
    } else if (name == "--every") {
        // Below a tick no picture would differ from the last, and none could be named.
        const std::optional<double> every = seconds(value);
        if (!every || *every * 60.0 < 0.999 || *every > 1e9)
            return "--every needs a number of seconds, a tick (1/60) or more, not " + quoted(value);
        o.everyTicks = std::max<int64_t>(1, ticksOf(*every));
    } else if (name == "--at") {
        const std::optional<double> at = seconds(value);
        if (!at || *at < 0 || *at > 1e9)
            return "--at needs a number of seconds, not " + quoted(value);
        o.atTick = ticksOf(*at);
    } else {
        r.from = true;
        const std::optional<double> from = seconds(value);
        if (!from || *from < 0) return "--from needs a number of seconds, not " + quoted(value);
        o.from = *from;
    }
    return std::nullopt;
}

bool takesValue(std::string_view arg) {
    return arg == "--snapshot" || arg == "--record" || arg == "--replay" || arg == "--every" ||
           arg == "--at" || arg == "--from" || arg == "--score-server";
}

// The options that belong only with others.
std::optional<std::string> misplaced(const Reading& r) {
    const ReplayOptions& o = r.line.replay;
    if (o.record && o.replay) return "--record and --replay exclude each other";
    if (r.doubled && !r.directory) return "--2x goes with --snapshot";
    if (o.everyTicks && !(o.replay && r.directory))
        return "--every goes with --replay and --snapshot";
    if (o.atTick && !(o.replay && r.directory)) return "--at goes with --replay and --snapshot";
    if (r.from && !o.replay) return "--from goes with --replay";
    if (o.record && r.directory) return "--record goes with the desktop game, not --snapshot";
    if (o.overwrite && !o.record) return "--overwrite goes with --record";
    // A recording watched or replayed headless is no new run to send.
    if (o.scoreServer && (o.replay || r.directory))
        return "--score-server goes with the desktop game, not --replay or --snapshot";
    return std::nullopt;
}

} // namespace

std::variant<CommandLine, std::string> commandLine(const Args& args) {
    Reading r;
    bool help = false, version = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (isHelp(arg)) {
            help = true;
        } else if (isVersion(arg)) {
            version = true;
        } else if (arg == "--2x") {
            r.doubled = true;
        } else if (arg == "--overwrite") {
            r.line.replay.overwrite = true;
        } else if (!takesValue(arg)) {
            return "unknown option " + quoted(arg);
        } else if (i + 1 == args.size() || isOption(args[i + 1])) {
            return arg + " needs a value";
        } else {
            if (auto error = readValue(r, arg, args[++i])) return *error;
        }
    }
    if (auto error = misplaced(r)) return *error;
    using Mode = CommandLine::Mode;
    if (help)
        r.line.mode = Mode::help;
    else if (version)
        r.line.mode = Mode::version;
    else if (r.directory) {
        r.line.mode = Mode::snapshot;
        r.line.snapshot = SnapshotRequest{*r.directory, r.doubled ? 2 : 1};
    }
    return r.line;
}

const std::string& usage() {
    static const std::string text =
        "usage: kiv-tesmarok [--record FILE [--overwrite]] [--score-server URL]\n"
        "       kiv-tesmarok --replay FILE [--from SECONDS]\n"
        "       kiv-tesmarok --snapshot DIRECTORY [--2x] [--replay FILE [--every SECONDS]\n"
        "                    [--at SECONDS]]\n"
        "       kiv-tesmarok --help | --version\n"
        "options:\n"
        "  -h, --help            this text\n"
        "  -V, --version         the program's name and version\n"
        "  --record FILE         record the game into FILE instead of the data directory's "
        "Replays\n"
        "  --overwrite           with --record: replace FILE if it is there\n"
        "  --score-server URL    send each run, when the game is quit, to the world table at "
        "URL\n"
        "  --replay FILE         play the recording in FILE in the window (headless with "
        "--snapshot)\n"
        "  --from SECONDS        with --replay in the window: the part before SECONDS at full "
        "speed\n"
        "  --snapshot DIRECTORY  the scripted game headless, its pictures into DIRECTORY\n"
        "  --2x                  with --snapshot: the pictures at twice the size\n"
        "  --every SECONDS       with --replay and --snapshot: a picture every SECONDS too (a\n"
        "                        tick, 1/60 s, or more), named by its tick\n"
        "  --at SECONDS          with --replay and --snapshot: only the picture at SECONDS\n"
        "keys in a game, besides the game's own:\n"
        "  arrow keys (held)     move the cross-hair, faster the longer they are held\n"
        "  F                     fire at the cross-hair\n"
        "  a game controller     its left stick or d-pad aims, its south button fires\n"
        "keys while a replay is watched (the game gets none of yours):\n"
        "  Space                 pause, or go on\n"
        "  .                     while paused: one tick on\n"
        "  Up, Down              faster, slower: 1/2x, 1x, 2x, 4x\n"
        "  Right, Left           ten seconds on, ten seconds back\n"
        "  Esc, q                stop\n"
        "environment:\n"
        "  XDG_DATA_HOME         where the data directory (scores, preferences, replays) is made\n"
        "  KT_CAPTURE=DIRECTORY  the window's picture every 3 s into DIRECTORY\n"
        "  KT_AUTOCLICK=SECONDS  one click at (256, 150) after SECONDS\n"
        "  KT_AUDIOLOG           a line for each buffer of sound on standard error\n"
        "  KT_TAP=FILE           the sound recorded into FILE (.wav, .flac, .aiff, .ogg)\n"
        "  KT_LATENCYLOG=FILE    the times of clicks, pictures and booms into FILE\n"
        "  KT_LATENCYWATCH=L,T,R,B  the part of the screen the latency log watches\n"
        "  SDL_VIDEODRIVER       SDL's display driver (offscreen and dummy only when named)\n"
        "  SDL_AUDIODRIVER       SDL's sound driver\n"
        "  KT_DEBUG              with --snapshot: state and sound level lines on standard "
        "error\n"
        "  KT_WAV=FILE           with --snapshot: 12 s of the game's sound into FILE\n"
        "  KT_WAV_START=SECONDS  with --snapshot: where KT_WAV's recording starts\n"
        "  KT_NOPLAY             with --snapshot: start no game\n";
    return text;
}

int programEntry(const Args& args, const DesktopStart& startDesktop) {
    const auto parsed = commandLine(args);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "kiv-tesmarok: %s\n%s", error->c_str(), usage().c_str());
        return usageStatus;
    }
    const CommandLine& line = std::get<CommandLine>(parsed);
    const Environment environment = Environment::read();
    switch (line.mode) {
    case CommandLine::Mode::help:
        std::fputs(usage().c_str(), stdout);
        return 0;
    case CommandLine::Mode::version:
        std::printf("%s\n", Version::program);
        return 0;
    case CommandLine::Mode::snapshot:
        if (line.replay.replay)
            ReplayRun::run({*line.replay.replay, line.snapshot->directory, line.snapshot->scale,
                            line.replay.everyTicks, line.replay.atTick});
        Snapshot::run(line.snapshot->directory, line.snapshot->scale, environment.snapshot);
    case CommandLine::Mode::desktop:
        break;
    }
    return startDesktop(line.replay, environment.desktop);
}
