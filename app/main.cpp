// main.cpp — the process entry point of kiv-tesmarok: the snapshot runner for
// "--snapshot DIR" (the headless replay with "--replay FILE"), the desktop game,
// recorded or a recording watched, for anything else.
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Platform.h"
#include "app/ProgramEntry.h"
#include "game/Game.h"

namespace {
[[noreturn]] int startDesktop(const ReplayOptions& options, const DesktopAids& aids) {
    // The delegate and the game live until the process ends; run() ends it.
    auto* delegate = new AppDelegate(
        [](Toolbox& toolbox, const AppDelegate::GameMade& made) {
            auto game = std::make_unique<Game>(toolbox);
            made(*game);
            game->run();
        },
        options, aids);
    delegate->run();
}
} // namespace

int main(int argc, char** argv) {
    useStartingConsole();
    return programEntry(std::vector<std::string>(argv, argv + argc), startDesktop);
}
