// Aiming.cpp — the cross-hair moved by keys and a stick, with its acceleration.
#include "host/Aiming.h"

#include <algorithm>
#include <cmath>

#include "host/PictureOverlays.h"

// Releasing one key while another is still down keeps the speed reached, as all four directions
// share one tick count.
void Aiming::hold(Direction direction, bool isHeld) {
    held[static_cast<int>(direction)] = isHeld;
    if (!isHeld && std::none_of(std::begin(held), std::end(held), [](bool h) { return h; }))
        ticksHeld = 0;
}

void Aiming::tilt(double tiltX, double tiltY) {
    stickX = std::clamp(tiltX, -1.0, 1.0);
    stickY = std::clamp(tiltY, -1.0, 1.0);
}

// The tilt past the dead zone is rescaled to 0 to 1 before squaring, so speed rises from zero
// without a jump: a tilt of -0.6 gives past 0.5 and a speed of -2.
double Aiming::stickSpeed(double tilt) {
    const double past = (std::abs(tilt) - deadZone) / (1.0 - deadZone);
    if (past <= 0.0) return 0.0;
    return std::copysign(fastest * past * past, tilt);
}

bool Aiming::crossShown(InputHost::CursorState& cursor) {
    cursor = host.cursorState();
    if (cursor.kind != CursorKind::cross) return false;
    if (cursor.mouse != placed) {
        const Point p = clampToPin(cursor.mouse, cursor.pin);
        x = static_cast<double>(p.h);
        y = static_cast<double>(p.v);
    }
    return true;
}

bool Aiming::step() {
    const auto isHeld = [this](Direction d) { return held[static_cast<int>(d)] ? 1.0 : 0.0; };
    const double keyX = isHeld(Direction::right) - isHeld(Direction::left);
    const double keyY = isHeld(Direction::down) - isHeld(Direction::up);
    const bool keys = keyX != 0.0 || keyY != 0.0;
    // Read before the count goes up, so the first tick moves 1 pixel; the cap of 8 is reached at a
    // count of 28.
    const double keySpeed = std::min(fastest, slowest + speedUp * ticksHeld);
    ticksHeld = keys ? ticksHeld + 1 : 0;
    const double dx = keyX * keySpeed + stickSpeed(stickX);
    const double dy = keyY * keySpeed + stickSpeed(stickY);
    InputHost::CursorState cursor;
    // crossShown must run before the clamping below, since it fills in the pin and may reload x
    // and y from the pointer.
    if ((dx == 0.0 && dy == 0.0) || !crossShown(cursor)) return false;
    x = std::clamp(x + dx, static_cast<double>(cursor.pin.left),
                   static_cast<double>(cursor.pin.right));
    y = std::clamp(y + dy, static_cast<double>(cursor.pin.top),
                   static_cast<double>(cursor.pin.bottom));
    const Point p(static_cast<int64_t>(std::lround(x)), static_cast<int64_t>(std::lround(y)));
    // A slow tilt can end here for several ticks while x and y gather fractions towards the next
    // whole pixel.
    if (p == placed && p == cursor.mouse) return false;
    placed = p;
    host.mouseMoved(p);
    return true;
}

bool Aiming::fire() {
    InputHost::CursorState cursor;
    if (!crossShown(cursor)) return false;
    const Point p = clampToPin(cursor.mouse, cursor.pin);
    host.mouseDown(p);
    host.mouseUp(p);
    return true;
}
