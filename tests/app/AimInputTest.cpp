// AimInputTest.cpp — aiming on the desktop through SDL: a game controller (SDL's virtual
// joystick, as a real one is seen through the game controller API) tilts its left stick
// and the cross-hair moves; its d-pad moves it too; its south button fires at it; the
// arrow keys and F do as much without one; a controller unplugged stops aiming.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "app/AimInput.h"
#include "app/AppHost.h"
#include "support/TempDirectory.h"

namespace {

const Rect band(16, 75, 496, 234);

struct AimInputTest : ::testing::Test {
    TempDirectory dir;
    Preferences prefs{dir.path / "Preferences"};
    AppHost host{dir.path / "Kiv Tesmarok", prefs};
    AimInput aim{host};
    SDL_Joystick* pad = nullptr;
    int fired = 0;

    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        host.setCursor(CursorKind::cross, band);
        host.mouseMoved(Point(256, 150));
    }
    void TearDown() override {
        if (pad) SDL_JoystickClose(pad);
        SDL_Quit();
    }

    // Hands every event SDL has to the aiming, as the program's loop does.
    void pump() {
        SDL_Event event;
        SDL_PumpEvents();
        while (SDL_PollEvent(&event)) fired += aim.handle(event) ? 1 : 0;
    }
    void plugIn() {
        const int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(index));
        pad = SDL_JoystickOpen(index);
        ASSERT_NE(pad, nullptr);
        pump();
    }
    void press(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(pad, button, down ? 1 : 0);
        SDL_JoystickUpdate();
        pump();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) aim.tick();
    }
    SDL_Event keyEvent(Uint32 type, SDL_Keycode key) {
        SDL_Event event{};
        event.type = type;
        event.key.type = type;
        event.key.keysym.sym = key;
        return event;
    }
    Point cross() { return host.cursorState().mouse; }
};

} // namespace

TEST_F(AimInputTest, AControllersStickAndDpadAimAndItsSouthButtonFires) {
    plugIn();
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickUpdate();
    pump();
    ticks(5);
    EXPECT_EQ(cross(), Point(296, 150)); // full tilt: 8 pixels a tick
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickUpdate();
    pump();
    ticks(5);
    EXPECT_EQ(cross(), Point(296, 150)); // let go: it stays

    press(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    ticks(2);
    press(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    EXPECT_EQ(cross(), Point(296, 148)); // 1 + 1.25, the fine start of a held key

    press(SDL_CONTROLLER_BUTTON_A, true);
    press(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(fired, 1);
    const std::optional<HostEvent> shot = host.takeEvent();
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(*shot, HostEvent::mouseDown(Point(296, 148)));

    // Unplugged while tilted: aiming stops.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickUpdate();
    pump();
    SDL_JoystickClose(pad);
    pad = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0) << SDL_GetError();
    pump();
    const Point before = cross();
    ticks(5);
    EXPECT_EQ(cross(), before);
}

TEST_F(AimInputTest, TheArrowKeysAimAndFFires) {
    aim.handle(keyEvent(SDL_KEYDOWN, SDLK_LEFT));
    ticks(3);
    aim.handle(keyEvent(SDL_KEYUP, SDLK_LEFT));
    ticks(3);
    EXPECT_EQ(cross(), Point(252, 150)); // 1 + 1.25 + 1.5, then nothing once let go
    EXPECT_TRUE(aim.handle(keyEvent(SDL_KEYDOWN, SDLK_f)));
    EXPECT_EQ(host.takeEvent(), HostEvent::mouseDown(Point(252, 150)));
    // The keys mean nothing to aiming while the game shows the arrow.
    host.setCursor(CursorKind::arrow, Rect(0, 0, 511, 341));
    EXPECT_FALSE(aim.handle(keyEvent(SDL_KEYDOWN, SDLK_f)));
    aim.handle(keyEvent(SDL_KEYDOWN, SDLK_RIGHT));
    ticks(3);
    EXPECT_EQ(cross(), Point(252, 150));
}
