// ReplayNode.cpp — the headless replay compiled to WebAssembly and run by node, to show
// that the browser's build of the game replays a recording as the desktop's does:
//
//   node replay-node.js --replay FILE --snapshot DIR
//
// prints the closing line and writes DIR/replay-end.grey, the end screen as
// tests/tools/png_pixels.py gives a picture: "512 342\n", then a byte a pixel, 0 for
// black and 255 for white.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/Game.h"
#include "replay/ClosingLine.h"
#include "replay/Replay.h"
#include "replay/ReplayHost.h"
#include "toolbox/Toolbox.h"

namespace {

std::string argumentAfter(const std::vector<std::string>& args, const char* flag) {
    for (size_t i = 1; i + 1 < args.size(); ++i)
        if (args[i] == flag) return args[i + 1];
    return {};
}

void writeGrey(const Screen& screen, const std::filesystem::path& path) {
    Screen::Bits bits;
    screen.snapshot(bits);
    std::ofstream out(path, std::ios::binary);
    out << Screen::width << ' ' << Screen::height << '\n';
    for (int64_t i = 0; i < Screen::width * Screen::height; ++i)
        out.put(static_cast<char>(
            (bits[static_cast<size_t>(i / 8)] >> (7 - i % 8) & 1) != 0 ? 0 : 255));
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    const std::string directory = argumentAfter(args, "--snapshot");
    const std::string path = argumentAfter(args, "--replay");
    auto loaded = Replay::load(path);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "kiv-tesmarok: %s: %s\n", path.c_str(), error->c_str());
        return 2;
    }
    Replay::File file = std::move(std::get<Replay::File>(loaded));
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    // Everything lives until the process ends inside the game.
    auto* screen = new Screen;
    Game* game = nullptr;
    ReplayHost* replay = nullptr;
    ReplayHost::Hooks hooks;
    hooks.onEnd = [&](const ReplayHost::Ending& ending) {
        writeGrey(*screen, std::filesystem::path(directory) / "replay-end.grey");
        std::optional<Replay::Figures> figures;
        if (game) {
            const Standing s = game->standing();
            figures = Replay::Figures{s.score1, s.score2, s.wave()};
        }
        std::printf("%s\n", Replay::resultOf(*replay, ending, figures).line().c_str());
        std::fflush(nullptr);
        std::exit(ending.exitStatus());
    };
    auto host = std::make_shared<ReplayHost>(std::move(file), *screen, std::move(hooks));
    replay = host.get();
    auto* toolbox = new Toolbox(host, *screen);
    game = new Game(*toolbox);
    game->run();
}
