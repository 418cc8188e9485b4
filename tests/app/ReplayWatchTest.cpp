// ReplayWatchTest.cpp — what the window's input is while a replay is watched: the
// player's own (mouse, keys, text and a game controller's moves and buttons), none of
// it the game's; the arrow keys, which aim in a game, are the replay's speed and jumps;
// Esc and q end it; a controller plugged in or the window's own events still go on. A
// jump back replays from power-on in the same process, the viewer's pace kept.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppHost.h"
#include "app/Preferences.h"
#include "app/ReplayWatch.h"
#include "game/Game.h"
#include "toolbox/TickClock.h"
#include "toolbox/Toolbox.h"

namespace {

using Control = ReplayWatch::Control;

SDL_Event eventOf(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

SDL_Event keyDown(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event event = eventOf(SDL_KEYDOWN);
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    return event;
}

TEST(ReplayWatch, EachInputDoesOneThingWhileWatching) {
    struct Case {
        const char* what;
        SDL_Event event;
        bool playerInput;
        std::optional<Control> control;
        bool ends;
    };
    const Case cases[] = {
        {"Up", keyDown(SDLK_UP), true, Control::faster, false},
        {"Down", keyDown(SDLK_DOWN), true, Control::slower, false},
        {"Right", keyDown(SDLK_RIGHT), true, Control::forward, false},
        {"Left", keyDown(SDLK_LEFT), true, Control::back, false},
        {"Space", keyDown(SDLK_SPACE), true, Control::pause, false},
        {".", keyDown(SDLK_PERIOD), true, Control::step, false},
        {"Esc", keyDown(SDLK_ESCAPE), true, std::nullopt, true},
        {"q", keyDown(SDLK_q), true, std::nullopt, true},
        {"Ctrl+Up, the program's", keyDown(SDLK_UP, KMOD_LCTRL), true, std::nullopt, false},
        {"F, the fire key", keyDown(SDLK_f), true, std::nullopt, false},
        {"a mouse click", eventOf(SDL_MOUSEBUTTONDOWN), true, std::nullopt, false},
        {"typed text", eventOf(SDL_TEXTINPUT), true, std::nullopt, false},
        {"a controller's stick", eventOf(SDL_CONTROLLERAXISMOTION), true, std::nullopt, false},
        {"a controller's button", eventOf(SDL_CONTROLLERBUTTONDOWN), true, std::nullopt, false},
        {"its button let go", eventOf(SDL_CONTROLLERBUTTONUP), true, std::nullopt, false},
        {"a controller plugged in", eventOf(SDL_CONTROLLERDEVICEADDED), false, std::nullopt, false},
        {"the window's event", eventOf(SDL_WINDOWEVENT), false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReplayWatch::isPlayerInput(c.event), c.playerInput);
        EXPECT_EQ(ReplayWatch::controlFor(c.event), c.control);
        EXPECT_EQ(ReplayWatch::endsReplay(c.event), c.ends);
    }
}

// True once `condition` holds, false when it has not within a minute.
bool await(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A replay watched as the desktop watches it: the game on a toolbox of the watch's host,
// on a thread of its own, which ends only when a jump back unwinds it. A game that does
// not unwind is stuck for good in the replay's end, so its world is never destroyed.
struct WatchedReplay {
    WatchedReplay(Replay::File file, double from) : watch(std::move(file), screen, app, from) {}

    void play() {
        toolboxes.push_back(std::make_unique<Toolbox>(watch.host(), screen));
        game = std::thread([this, &toolbox = *toolboxes.back()] {
            try {
                Game(toolbox).run();
            } catch (const ReplayWatch::JumpedBack&) {
                watch.unwound();
            }
        });
    }
    // Left: true once the game has unwound, and its thread has ended.
    bool jumpBack() {
        watch.control(ReplayWatch::Control::back);
        if (!await([this] { return watch.takeUnwound(); })) return false;
        game.join();
        return true;
    }

    Preferences preferences{std::nullopt};
    AppHost app{std::nullopt, preferences};
    Screen screen;
    ReplayWatch watch;
    std::vector<std::unique_ptr<Toolbox>> toolboxes;
    std::thread game;
};

} // namespace

// Watched from 12 s, paused and at 2x: back goes to 2 s on a new game from power-on, at
// full speed and then paused at 2x as the viewer left it; running on to 12 s again passes
// the recording's checks of the screen at every second, and nothing ends the replay.
TEST(ReplayWatch, AJumpBackReplaysFromPowerOnWithThePaceKept) {
    auto read = Replay::load(KT_SOURCE_DIR "/tests/replays/quit-in-wave.ktreplay");
    ASSERT_TRUE(std::holds_alternative<Replay::File>(read));
    testing::internal::CaptureStdout(); // where a closing line would go
    auto replay = std::make_unique<WatchedReplay>(std::move(std::get<Replay::File>(read)), 12);
    ReplayWatch& watch = replay->watch;
    watch.control(Control::pause);
    watch.control(Control::faster);
    // Paused at a jump's end, the game waits for the tick after it, for good.
    const auto heldAt = [&watch](double seconds) {
        const double next = TickClock::startOf(TickClock::ticksIn(seconds) + 1);
        EXPECT_TRUE(await([&] { return watch.host()->seconds() >= next; }));
        EXPECT_DOUBLE_EQ(watch.host()->seconds(), next);
    };

    const auto stuck = [&replay](const char* which) {
        const std::string said = testing::internal::GetCapturedStdout();
        replay.release()->game.detach();
        return "the game on the " + std::string(which) + " host did not unwind; it said " + said;
    };

    replay->play();
    heldAt(12);
    if (!replay->jumpBack()) FAIL() << stuck("first");
    watch.rewind();
    replay->play();
    heldAt(2);
    EXPECT_EQ(watch.title("Kiv Tesmarok"), "Kiv Tesmarok (replay paused)");
    watch.control(Control::forward); // to 12 s, at full speed through the checks
    heldAt(12);
    if (!replay->jumpBack()) FAIL() << stuck("second");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the replay ended or lost sync";
    watch.control(Control::pause);
    EXPECT_EQ(watch.title("Kiv Tesmarok"), "Kiv Tesmarok (replay at 2x)");
}
