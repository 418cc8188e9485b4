// ReplayRun.cpp — the headless replay's world, its pictures and its closing line.
#include "headless/ReplayRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/Quoted.h"
#include "game/Game.h"
#include "headless/Output.h"

namespace ReplayRun {

namespace {

namespace fs = std::filesystem;

// A picture the run was asked for; one it cannot write ends the run (Output).
void picture(const Screen& screen, const Request& request, const std::string& name, int64_t scale) {
    Output::writePicture(screen, fs::path(request.directory) / name, scale);
}

std::string formatted(const char* format, int64_t n) {
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<long long>(n));
    return text;
}

// Thrown by the replay's end through the game, which has no way out of its own.
struct Ended {
    Replay::Result result;
};

// Sets the hooks that take pictures of the screen, which may ask the host for its tick.
using Pictures = std::function<void(ReplayHost::Hooks&, const Screen&, const ReplayHost*&)>;

// The game on a replay host until the recording ends; `atEnd` sees the last screen.
Replay::Result play(Replay::File file, const Pictures& pictures,
                    const std::function<void(const Screen&)>& atEnd) {
    auto screen = std::make_unique<Screen>();
    const ReplayHost* replay = nullptr;
    std::unique_ptr<Game> game;
    ReplayHost::Hooks hooks;
    if (pictures) pictures(hooks, *screen, replay);
    hooks.onEnd = [&](const ReplayHost::Ending& ending) {
        throw Ended{Replay::resultOf(*replay, ending, figuresOf(game.get()))};
    };
    auto host = std::make_shared<ReplayHost>(std::move(file), *screen, std::move(hooks));
    replay = host.get();
    auto toolbox = std::make_unique<Toolbox>(host, *screen);
    game = std::make_unique<Game>(*toolbox);
    try {
        game->run();
    } catch (const Ended& ended) {
        if (atEnd) atEnd(*screen);
        return ended.result;
    }
    return {}; // the game never returns
}

} // namespace

Replay::Result replay(Replay::File file) { return play(std::move(file), nullptr, nullptr); }

std::optional<Replay::Figures> figuresOf(const Game* game) {
    if (!game) return std::nullopt;
    const Standing s = game->standing();
    return Replay::Figures{s.score1, s.score2, s.wave()};
}

Replay::File loadOrExit(const std::string& path) {
    auto loaded = Replay::load(path);
    if (auto* error = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "kiv-tesmarok: %s: %s\n", inQuotes(path).c_str(), error->c_str());
        std::exit(2);
    }
    Replay::File& file = std::get<Replay::File>(loaded);
    if (auto note = Replay::versionNote(file.facts))
        std::fprintf(stderr, "kiv-tesmarok: %s: %s\n", inQuotes(path).c_str(), note->c_str());
    if (!file.damage.empty())
        std::fprintf(stderr, "kiv-tesmarok: %s: %s, what comes before them plays\n",
                     inQuotes(path).c_str(), file.damage.c_str());
    return std::move(file);
}

std::string tickName(int64_t tick) { return formatted("replay-%07lld.png", tick); }
std::string shotName(int64_t number) { return formatted("shot-%03lld.png", number); }

void run(const Request& request) {
    Replay::File file = loadOrExit(request.file);
    Output::makeDirectory(request.directory);
    const bool onlyAt = request.atTick.has_value();
    auto pictures = [&](ReplayHost::Hooks& hooks, const Screen& screen, const ReplayHost*& replay) {
        if (!onlyAt)
            hooks.onScreenshot = [&](int64_t n, int64_t scale) {
                picture(screen, request, shotName(n), scale > 0 ? scale : request.scale);
            };
        const std::optional<int64_t> every = onlyAt ? request.atTick : request.everyTicks;
        if (every)
            hooks.onClock = [&, next = *every, step = *every](double) mutable {
                for (; next <= replay->tick(); next = onlyAt ? INT64_MAX : next + step)
                    picture(screen, request, tickName(next), request.scale);
            };
    };
    auto end = [&](const Screen& screen) {
        if (!onlyAt) picture(screen, request, "replay-end.png", request.scale);
    };
    const Replay::Result result = play(std::move(file), pictures, end);
    if (auto note = result.damageNote())
        std::fprintf(stderr, "kiv-tesmarok: %s: %s\n", request.file.c_str(), note->c_str());
    std::printf("%s\n", result.line().c_str());
    // A picture asked for at a tick the recording never reached is not taken: say so.
    if (onlyAt && *request.atTick > result.ticks) {
        std::fprintf(stderr,
                     "kiv-tesmarok: %s: --at is past the recording's end (tick %lld of %lld)\n",
                     inQuotes(request.file).c_str(), static_cast<long long>(*request.atTick),
                     static_cast<long long>(result.ticks));
        std::exit(Output::failedStatus);
    }
    // exit flushes standard output (and the program may check that it could).
    std::exit(result.ending.exitStatus());
}

} // namespace ReplayRun
