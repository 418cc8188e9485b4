// InputHost.cpp — the input state under its one lock.
#include "host/InputHost.h"

#include <algorithm>
#include <utility>

void InputHost::mouseDown(Point p) {
    std::lock_guard<std::mutex> guard(lock);
    mousePosition = p;
    release.reset(); // a new press: the last release has had its say
    down = true;
    clickPending = true;
    events.push_back(HostEvent::mouseDown(p));
}

void InputHost::keyDown(uint8_t key) {
    std::lock_guard<std::mutex> guard(lock);
    events.push_back(HostEvent::keyDown(key));
}

void InputHost::mouseMoved(Point p) {
    std::lock_guard<std::mutex> guard(lock);
    mousePosition = p;
}

void InputHost::mouseUp(Point p) {
    std::lock_guard<std::mutex> guard(lock);
    mousePosition = p;
    release = p;
    down = false;
}

InputHost::CursorState InputHost::cursorState() {
    std::lock_guard<std::mutex> guard(lock);
    return CursorState{cursor, pin, mousePosition};
}

std::optional<HostEvent> InputHost::takeEvent() {
    std::lock_guard<std::mutex> guard(lock);
    if (events.empty()) return std::nullopt;
    const HostEvent event = events.front();
    events.pop_front();
    return event;
}

void InputHost::flushEvents() {
    std::lock_guard<std::mutex> guard(lock);
    events.clear();
    clickPending = false;
}

// The release's place goes to the first reading after the game has taken the press from
// the queue (the game tracks a press it has seen; what it reads before that, such as
// the pointer for the cursor's shape, is the pointer as it is).
MouseState InputHost::mouse() {
    std::lock_guard<std::mutex> guard(lock);
    const bool pressQueued = std::any_of(events.begin(), events.end(), [](const HostEvent& e) {
        return e.kind == HostEvent::Kind::mouseDown;
    });
    if (release && !pressQueued) return MouseState{*std::exchange(release, std::nullopt), down};
    return MouseState{mousePosition, down};
}

bool InputHost::takeClick() {
    std::lock_guard<std::mutex> guard(lock);
    return std::exchange(clickPending, false);
}

void InputHost::setCursor(CursorKind kind, const Rect& pin_) {
    std::lock_guard<std::mutex> guard(lock);
    cursor = kind;
    pin = pin_;
}
