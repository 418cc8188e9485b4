// ReplayRun.cpp — the headless replay's world and its pictures.
#include "headless/ReplayRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "game/Game.h"
#include "headless/Output.h"
#include "replay/ClosingLine.h"

namespace ReplayRun {

namespace {

namespace fs = std::filesystem;

// A picture the run was asked for; one it cannot write ends the run (Output).
void picture(const Screen& screen, const Request& request, const std::string& name) {
    Output::writePicture(screen, fs::path(request.directory) / name, request.scale);
}

std::string formatted(const char* format, int64_t n) {
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<long long>(n));
    return text;
}

} // namespace

std::string everyName(int64_t second) { return formatted("replay-%04lld.png", second); }
std::string shotName(int64_t number) { return formatted("shot-%03lld.png", number); }

void run(const Request& request) {
    Replay::File file = Replay::loadOrExit(request.file);
    Output::makeDirectory(request.directory);

    // Everything lives until the process ends inside the game.
    auto* screen = new Screen;
    Game* game = nullptr;
    ReplayHost* replay = nullptr;
    ReplayHost::Hooks hooks;
    hooks.onScreenshot = [screen, request](int64_t n) { picture(*screen, request, shotName(n)); };
    if (request.every)
        hooks.onClock = [screen, request, next = *request.every](double seconds) mutable {
            for (; next <= seconds; next += *request.every)
                picture(*screen, request, everyName(static_cast<int64_t>(next)));
        };
    hooks.onEnd = [screen, request, &game, &replay](const ReplayHost::Ending& ending) {
        picture(*screen, request, "replay-end.png");
        std::printf("%s\n", Replay::closingLine(*replay, game, ending).c_str());
        std::fflush(nullptr);
        std::exit(ending.exitStatus());
    };
    auto host = std::make_shared<ReplayHost>(std::move(file), std::move(hooks));
    replay = host.get();
    auto* toolbox = new Toolbox(host, *screen);
    game = new Game(*toolbox);
    game->run();
}

} // namespace ReplayRun
