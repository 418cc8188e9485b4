// AppHost.h — the desktop host bridge: the MacHost the game thread calls, and the input
// entry points the user-interface thread feeds from the window.
//
// One lock guards everything both threads touch (the event queue, the mouse, the click
// flag, the cursor kind and its pin rectangle); each critical section is one short
// operation and takes no other lock. The clock, files and settings need no lock of ours.
#pragma once

#include <atomic>
#include <deque>
#include <filesystem>
#include <mutex>

#include "Preferences.h"
#include "toolbox/MacHost.h"

class AppHost : public MacHost {
public:
    static constexpr int64_t defaultVolume = 5;

    // Files live in `directory`; the speaker volume is kept in `preferences`.
    AppHost(std::filesystem::path directory, Preferences& preferences);

    // --- Input, from the user-interface thread ---
    // A press: moves the mouse there, holds the button, counts a click and queues it.
    void mouseDown(Point p);
    void keyDown(uint8_t key);
    void mouseMoved(Point p);
    // A release: moves the mouse there and lets the button go; nothing is queued.
    void mouseUp(Point p);

    // What the screen view draws: the cursor the game asked for and the unclipped mouse.
    struct CursorState {
        CursorKind kind = CursorKind::arrow;
        Rect pin;
        Point mouse;
    };
    CursorState cursorState();

    // Raised by beep(); the audio output takes it and sounds the alert tone.
    std::atomic<bool>& alertRequest() { return alertRequested; }

    // --- MacHost, from the game thread ---
    double now() override;
    void idle() override;
    std::optional<HostEvent> takeEvent() override;
    void flushEvents() override;
    MouseState mouse() override;
    bool takeClick() override;
    void setCursor(CursorKind kind, const Rect& pin) override;
    int64_t soundVolume() override;
    // Clamped to 0-7 before it is stored.
    void setSoundVolume(int64_t volume) override;
    std::optional<std::vector<uint8_t>> readFile(const std::string& name) override;
    bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) override;
    void beep() override;
    void quit() override;

    // The path a file name is kept at; makes the directory if it is missing.
    std::filesystem::path pathFor(const std::string& name) const;

private:
    std::mutex lock; // guards the fields up to pin
    std::deque<HostEvent> events;
    Point mousePosition{256, 170}; // screen coordinates, not clipped
    bool down = false;             // the button is held now
    bool clickPending = false;     // a press since the game last took one
    CursorKind cursor = CursorKind::arrow;
    Rect pin{0, 0, 511, 341}; // inclusive bottom and right

    const std::filesystem::path directory;
    Preferences& preferences;
    std::atomic<bool> alertRequested{false};
};
