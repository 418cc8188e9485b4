// Aiming.h — aiming without a mouse, the same on every host: the arrow keys and a
// gamepad's stick move the cross-hair, the fire key and the gamepad's south button click
// at it. The host tells it what is held and steps it once a tick of the game; it moves
// and clicks the mouse of the host's input hand-over, and only while the game shows the
// cross-hair (a wave, or the pointer over the aiming band), held inside its pin.
//
// A key held moves 1 pixel in its first tick, for fine aim, and speeds up to 8 pixels a
// tick within half a second; the stick's speed follows its tilt (squared, past a small
// dead zone), to 8 pixels a tick at full tilt.
#pragma once

#include "host/InputHost.h"

class Aiming {
public:
    enum class Direction { left, right, up, down };

    static constexpr double slowest = 1.0;  // pixels a tick, a key's first tick
    static constexpr double fastest = 8.0;  // pixels a tick, a key held or the stick at full tilt
    static constexpr double speedUp = 0.25; // pixels a tick added per tick a key is held
    static constexpr double deadZone = 0.2; // of the stick's tilt

    explicit Aiming(InputHost& host) : host(host) {}

    void hold(Direction direction, bool held);
    // The stick's tilt, -1 (left, up) to 1 (right, down) on each axis.
    void tilt(double x, double y);
    // One tick: moves the cross-hair by what is held; true when it moved.
    bool step();
    // A click at the cross-hair (when the game shows one); true when it clicked.
    bool fire();

private:
    // The cross-hair's place: where the pointer is, unless it is where we last put it
    // (then our own fractions of a pixel go on).
    bool crossShown(InputHost::CursorState& cursor);
    static double stickSpeed(double tilt);

    InputHost& host;
    bool held[4] = {false, false, false, false};
    int ticksHeld = 0; // ticks a direction key has been held, for its speed
    double stickX = 0.0, stickY = 0.0;
    double x = 0.0, y = 0.0; // the cross-hair with its fractions
    Point placed{-1, -1};    // the point we last moved the mouse to
};
