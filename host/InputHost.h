// InputHost.h — the half of a MacHost that input makes: the event queue, the mouse, the
// click flag and the cursor the game asked for, fed by a window (the desktop's, or the
// browser page's) and read by the game.
//
// One lock guards all of it, so the desktop's user-interface thread and its game thread
// can share it; each critical section is one short operation and takes no other lock.
// The rest of MacHost (clock, wait, volume, files, beep, quit) is the concrete host's.
#pragma once

#include <deque>
#include <mutex>
#include <optional>

#include "toolbox/MacHost.h"

class InputHost : public MacHost {
public:
    // --- Input, from the window ---
    // A press: moves the mouse there, holds the button, counts a click and queues it.
    void mouseDown(Point p);
    void keyDown(uint8_t key);
    void mouseMoved(Point p);
    // A release: moves the mouse there and lets the button go; nothing is queued. Once
    // the game has taken the press, its next reading of the mouse gets the release's
    // place even when the pointer has moved on since (a press counts where it was
    // released).
    void mouseUp(Point p);

    // What the window draws: the cursor the game asked for and the unclipped mouse.
    struct CursorState {
        CursorKind kind = CursorKind::arrow;
        Rect pin;
        Point mouse;
    };
    CursorState cursorState();

    // --- MacHost, from the game ---
    std::optional<HostEvent> takeEvent() override;
    void flushEvents() override;
    MouseState mouse() override;
    bool takeClick() override;
    void setCursor(CursorKind kind, const Rect& pin) override;

private:
    std::mutex lock; // guards every field below
    std::deque<HostEvent> events;
    Point mousePosition{256, 170}; // screen coordinates, not clipped
    bool down = false;             // the button is held now
    bool clickPending = false;     // a press since the game last took one
    std::optional<Point> release;  // where the button went up, until the game reads it
    CursorKind cursor = CursorKind::arrow;
    Rect pin = wholeScreenPin;
};
