// ReplayWatchTest.cpp — what the window's input is while a replay is watched: the
// player's own (mouse, keys, text and a game controller's moves and buttons), none of
// it the game's; the arrow keys, which aim in a game, are the replay's speed and jumps;
// Esc and q end it; a controller plugged in or the window's own events still go on.
#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>

#include "app/ReplayWatch.h"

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

} // namespace
