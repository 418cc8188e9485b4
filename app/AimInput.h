// AimInput.h — aiming without a mouse on the desktop: the arrow keys held, the fire key
// (F), and game controllers through SDL's game controller API (the left stick, the d-pad
// and the south button), fed to the shared Aiming and stepped once a tick. The keys still
// reach the game as keys (the view hands them over); a controller is opened when it is
// plugged in and closed when it goes.
#pragma once

#include <SDL.h>

#include <map>

#include "host/Aiming.h"

class AimInput {
public:
    explicit AimInput(InputHost& host) : aiming(host) {}
    ~AimInput();
    AimInput(const AimInput&) = delete;
    AimInput& operator=(const AimInput&) = delete;

    // Looks at every event the game may see; true when it aimed or fired (the picture
    // then shows the cross-hair, wherever the mouse is).
    bool handle(const SDL_Event& event);
    // One tick: true when the cross-hair moved.
    bool tick() { return aiming.step(); }

private:
    void key(const SDL_KeyboardEvent& event);
    void axis(const SDL_ControllerAxisEvent& event);
    bool button(const SDL_ControllerButtonEvent& event);

    Aiming aiming;
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    double tiltX = 0.0, tiltY = 0.0;
};
