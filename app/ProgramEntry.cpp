// ProgramEntry.cpp — the command line's modes and options, and its usage text.
#include "app/ProgramEntry.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Version.h"
#include "app/Environment.h"
#include "base/Quoted.h"
#include "headless/ReplayRun.h"
#include "headless/Snapshot.h"

namespace {

using Args = std::vector<std::string>;

// The status of a command line the program cannot follow.
constexpr int usageStatus = 2;
// The status when standard output cannot be written.
constexpr int outputStatus = 1;

// Reads a number only when it is the whole text: "2.5" gives 2.5, while "2.5s", an empty text and
// " 2" give none. The range of the value is left to readValue, since each option has its own.
std::optional<double> seconds(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit and still reports success, so the
    // end must be compared too. It also accepts "inf" and "nan", which would make the rounding in
    // ticksOf meaningless; isfinite turns them away.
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
    // Anything starting with "--" counts, known or not, so a file of such a name has to be given
    // with a path, as in "./--name".
    return arg.starts_with("--") || isHelp(arg) || isVersion(arg);
}

// A recording named on its own (what a file manager passes), not an option: after "--",
// or not starting with "-" ("-" alone is a name too).
bool isName(std::string_view arg, bool afterOptions) {
    return afterOptions || !arg.starts_with("-") || arg == "-";
}

// An option as typed: its name, and the value of "--name=value".
struct Typed {
    std::string_view name;
    std::optional<std::string> value;
};

Typed typed(const std::string& arg) {
    const size_t equals = arg.find('=');
    if (!arg.starts_with("--") || equals == std::string::npos) return {arg, std::nullopt};
    return {std::string_view(arg).substr(0, equals), arg.substr(equals + 1)};
}

// The options that take no value.
bool isFlag(std::string_view name) {
    return isHelp(name) || isVersion(name) || name == "--2x" || name == "--overwrite";
}

// The options that take a value, and what each does with it; the first of each counts.
struct Reading {
    CommandLine line;
    bool help = false;
    bool version = false;
    bool doubled = false;
    bool from = false;
    bool named = false; // a recording named on its own
    std::optional<std::string> directory;
};

void readFlag(Reading& r, std::string_view name) {
    if (isHelp(name))
        r.help = true;
    else if (isVersion(name))
        r.version = true;
    else if (name == "--2x")
        r.doubled = true;
    else
        r.line.replay.overwrite = true;
}

// A recording named on its own is watched (replayed headless with --snapshot), as
// --replay's is; one only, and not beside --replay.
std::optional<std::string> readName(Reading& r, const std::string& name) {
    if (r.named || r.line.replay.replay)
        return "one recording at a time, not also " + inQuotes(name);
    r.named = true;
    r.line.replay.replay = name;
    return std::nullopt;
}

std::optional<std::string> readValue(Reading& r, std::string_view name, const std::string& value) {
    ReplayOptions& o = r.line.replay;
    if (name == "--snapshot") {
        if (!r.directory) r.directory = value;
    } else if (name == "--record") {
        if (!o.record) o.record = value;
    } else if (name == "--replay") {
        if (r.named) return "one recording at a time, not also " + inQuotes(value);
        if (!o.replay) o.replay = value;
    } else if (name == "--score-server") {
        if (!o.scoreServer) o.scoreServer = value;
    } else if (name == "--every") {
        // Below a tick no picture would differ from the last, and none could be named.
        const std::optional<double> every = seconds(value);
        if (!every || *every * 60.0 < 0.999 || *every > 1e9)
            return "--every needs a number of seconds, a tick (1/60) or more, not " +
                   inQuotes(value);
        o.everyTicks = std::max<int64_t>(1, ticksOf(*every));
    } else if (name == "--at") {
        const std::optional<double> at = seconds(value);
        if (!at || *at < 0 || *at > 1e9)
            return "--at needs a number of seconds, not " + inQuotes(value);
        o.atTick = ticksOf(*at);
    } else {
        r.from = true;
        const std::optional<double> from = seconds(value);
        if (!from || *from < 0) return "--from needs a number of seconds, not " + inQuotes(value);
        o.from = *from;
    }
    return std::nullopt;
}

// Must list the same options as readValue handles; commandLine reports a name that is missing here
// as unknown.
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
    if (o.everyTicks && o.atTick) return "--every and --at exclude each other";
    if (r.from && !o.replay) return "--from goes with --replay";
    if (r.from && r.directory) return "--from goes with --replay in the window, not --snapshot";
    if (o.record && r.directory) return "--record goes with the desktop game, not --snapshot";
    if (o.overwrite && !o.record) return "--overwrite goes with --record";
    // A recording watched or replayed headless is no new run to send.
    if (o.scoreServer && (o.replay || r.directory))
        return "--score-server goes with the desktop game, not --replay or --snapshot";
    return std::nullopt;
}

// One option, its value taken from "--name=value" or from the next argument.
std::optional<std::string> readOption(Reading& r, const Args& args, size_t& i) {
    const auto [name, attached] = typed(args[i]);
    if (isFlag(name)) {
        if (attached) return std::string(name) + " takes no value";
        readFlag(r, name);
        return std::nullopt;
    }
    if (!takesValue(name)) return "unknown option " + inQuotes(name);
    if (attached) return readValue(r, name, *attached);
    if (i + 1 == args.size() || isOption(args[i + 1])) return std::string(name) + " needs a value";
    return readValue(r, name, args[++i]);
}

} // namespace

std::variant<CommandLine, std::string> commandLine(const Args& args) {
    Reading r;
    bool afterOptions = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::optional<std::string> error;
        if (arg == "--" && !afterOptions)
            afterOptions = true;
        else if (isName(arg, afterOptions))
            error = readName(r, arg);
        else
            error = readOption(r, args, i);
        if (error) return *error;
    }
    if (auto error = misplaced(r)) return *error;
    using Mode = CommandLine::Mode;
    if (r.help)
        r.line.mode = Mode::help;
    else if (r.version)
        r.line.mode = Mode::version;
    else if (r.directory) {
        r.line.mode = Mode::snapshot;
        r.line.snapshot = SnapshotRequest{*r.directory, r.doubled ? 2 : 1};
    }
    return r.line;
}

namespace {

// Only a build that can record sound (with libsndfile) lists KT_TAP.
#ifdef KT_SOUND_RECORDING
constexpr const char* soundRecording =
    "  KT_TAP=FILE           the sound recorded into FILE (.wav, .flac, .aiff, .ogg)\n";
#else
constexpr const char* soundRecording = "";
#endif

// The usage text, with the lines of what this build can do filled in.
std::string filled(std::string_view text) {
    const size_t at = text.find("%s");
    return std::string(text.substr(0, at)) + soundRecording + std::string(text.substr(at + 2));
}

// Standard output flushed, or one line and status 1: a closing line or a usage that
// could not be written (a full disk, /dev/full) must not pass for one that was.
void checkStandardOutput() {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    const char* reason = errno != 0 ? std::strerror(errno) : "write error";
    std::fprintf(stderr, "kiv-tesmarok: cannot write standard output: %s\n", reason);
    std::_Exit(outputStatus);
}

} // namespace

const std::string& usage() {
    static const std::string text = filled(
        "usage: kiv-tesmarok [--record FILE [--overwrite]] [--score-server URL]\n"
        "       kiv-tesmarok [--replay] FILE [--from SECONDS]\n"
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
        "--snapshot);\n"
        "                        a FILE named on its own is played the same way\n"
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
        "%s"
        "  KT_LATENCYLOG=FILE    the times of clicks, pictures and booms into FILE\n"
        "  KT_LATENCYWATCH=L,T,R,B  the part of the screen the latency log watches\n"
        "  SDL_VIDEODRIVER       SDL's display driver (offscreen and dummy only when named)\n"
        "  SDL_AUDIODRIVER       SDL's sound driver\n"
        "  KT_DEBUG              with --snapshot: state and sound level lines on standard "
        "error\n"
        "  KT_WAV=FILE           with --snapshot: 12 s of the game's sound into FILE\n"
        "  KT_WAV_START=SECONDS  with --snapshot: where KT_WAV's recording starts\n"
        "  KT_NOPLAY             with --snapshot: start no game\n");
    return text;
}

int programEntry(const Args& args, const DesktopStart& startDesktop) {
    std::atexit(checkStandardOutput);
    const auto parsed = commandLine(args);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "kiv-tesmarok: %s\nTry 'kiv-tesmarok --help' for more information.\n",
                     error->c_str());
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
