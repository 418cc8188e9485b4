// ProgramEntry.cpp — the command line's modes and options.
#include "ProgramEntry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Environment.h"
#include "headless/ReplayRun.h"
#include "headless/Snapshot.h"

namespace {

using Args = std::vector<std::string>;

// Where `flag` stands, if it does (the program path is not an option).
Args::const_iterator findFlag(const Args& args, const char* flag) {
    return std::find(args.begin() + std::min<size_t>(1, args.size()), args.end(),
                     std::string(flag));
}

std::optional<double> seconds(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<SnapshotRequest> snapshotRequest(const Args& args) {
    const auto flag = findFlag(args, "--snapshot");
    if (flag == args.end() || flag + 1 == args.end()) return std::nullopt;
    const bool doubled = findFlag(args, "--2x") != args.end();
    return SnapshotRequest{*(flag + 1), doubled ? 2 : 1};
}

std::variant<ReplayOptions, std::string> replayOptions(const Args& args) {
    ReplayOptions options;
    for (const char* name : {"--record", "--replay", "--every", "--from"}) {
        const auto flag = findFlag(args, name);
        if (flag == args.end()) continue;
        if (flag + 1 == args.end()) return std::string(name) + " needs a value";
        const std::string& value = *(flag + 1);
        if (std::string_view(name) == "--record") options.record = value;
        if (std::string_view(name) == "--replay") options.replay = value;
        if (std::string_view(name) == "--every") {
            options.every = seconds(value);
            if (!options.every || *options.every <= 0)
                return "--every needs a number of seconds above 0, not \"" + value + "\"";
        }
        if (std::string_view(name) == "--from") {
            const std::optional<double> from = seconds(value);
            if (!from || *from < 0)
                return "--from needs a number of seconds, not \"" + value + "\"";
            options.from = *from;
        }
    }
    if (options.record && options.replay)
        return std::string("--record and --replay exclude each other");
    return options;
}

ReplayOptions replayOptionsOrExit(const Args& args) {
    auto options = replayOptions(args);
    if (auto* error = std::get_if<std::string>(&options)) {
        std::fprintf(stderr, "kiv-tesmarok: %s\n", error->c_str());
        std::exit(2);
    }
    return std::get<ReplayOptions>(options);
}

int programEntry(const Args& args, const DesktopStart& startDesktop) {
    const Environment environment = Environment::read();
    if (const std::optional<SnapshotRequest> request = snapshotRequest(args)) {
        const ReplayOptions options = replayOptionsOrExit(args);
        if (options.replay)
            ReplayRun::run({*options.replay, request->directory, request->scale, options.every});
        Snapshot::run(request->directory, request->scale, environment.snapshot);
    }
    return startDesktop(args, environment.desktop);
}
