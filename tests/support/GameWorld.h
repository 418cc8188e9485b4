// GameWorld.h — a headless machine with the game on it, for game tests: a ScriptedGame
// that a quit or a script ends, with a hook once per tick (host->onTick), and where its
// pictures go.
//
//   GameWorld w;              // host clock at 0 when the toolbox is built
//   w.setUpPlayfield();       // what the main program does before its notice screen
//   w.host->at(2.0, ScriptHost::key("r"));
//   w.pollUntil(3.0);
//
// The main program never returns, so a test that runs it ends it from the script:
// runMain stops at the first GameStop thrown by a script action or the host's onQuit,
// and at the time limit, so that a stuck game fails instead of hanging.
#pragma once

#include <filesystem>
#include <string>

#include "game/Game.h"
#include "headless/ScriptHost.h"
#include "headless/ScriptedGame.h"
#include "quickdraw/Png.h"
#include "support/Hosts.h"

// Thrown from a script (or onQuit) to end a game under test.
struct GameStop {
    std::string why;
};

struct GameWorld : ScriptedGame<TickingHost<>> {
    // The host's clock reads `startTime` when the toolbox is built.
    explicit GameWorld(double startTime = 0.0) : ScriptedGame(startTime) {
        host->onQuit = [] { throw GameStop{"quit"}; };
    }

    // Calls DoEvents until the virtual clock reaches `seconds`.
    void pollUntil(double seconds) {
        while (host->time() < seconds) game.DoEvents();
    }

    // Runs the main program until a GameStop; returns its reason, or "time limit" when
    // the virtual clock reaches `limit` first.
    std::string runMain(double limit) {
        host->at(limit, ScriptHost::call([](ScriptHost&) { throw GameStop{"time limit"}; }));
        try {
            game.KivTesmarok();
        } catch (const GameStop& stop) {
            return stop.why;
        }
    }

    // Where a test leaves its pictures for a person to look at.
    static std::string picturePath(const std::string& name) {
        const std::filesystem::path dir = std::filesystem::path(KT_BINARY_DIR) / "game-pictures";
        std::filesystem::create_directories(dir);
        return (dir / (name + ".png")).string();
    }
    void writePicture(const std::string& name) { writePNG(screen, picturePath(name), 2); }
};
