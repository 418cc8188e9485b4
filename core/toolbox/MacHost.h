// MacHost.h — the one door from the core to the outside world: time, input, the
// cursor, the speaker volume, files, the alert beep and quitting.
//
// Five hosts implement it: the scripted host (headless, virtual clock), the desktop host
// (AppHost) and the page's (WebHost), both on the input hand-over of host/InputHost, and
// the recording and replay hosts (core/replay), which stand in front of another host or
// a file. The toolbox holds its host strongly; hosts refer back to the toolbox weakly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quickdraw/Geometry.h"

// An input event a host queues for the core.
struct HostEvent {
    enum class Kind { mouseDown, keyDown };

    Kind kind = Kind::mouseDown;
    Point where;     // mouseDown: the press position in screen coordinates
    uint8_t key = 0; // keyDown: the character code

    static HostEvent mouseDown(Point p) { return HostEvent{Kind::mouseDown, p, 0}; }
    static HostEvent keyDown(uint8_t c) { return HostEvent{Kind::keyDown, Point(), c}; }

    bool operator==(const HostEvent& o) const {
        return kind == o.kind && (kind == Kind::mouseDown ? where == o.where : key == o.key);
    }
};

enum class CursorKind { arrow, cross };

// The cursor's pin over the whole 512 x 342 screen (inclusive bottom and right): the
// toolbox's until the game pins it elsewhere, and the game's outside its waves, which pin
// it to the aiming band.
constexpr Rect wholeScreenPin = Rect(0, 0, 511, 341);

struct MouseState {
    Point where;       // screen coordinates
    bool down = false; // the button is held now
    bool operator==(const MouseState&) const = default;
};

class MacHost {
public:
    virtual ~MacHost() = default;

    // Seconds from any fixed reference; never goes backwards.
    virtual double now() = 0;
    // Called whenever the core waits; repeated calls must make now() advance.
    virtual void idle() = 0;
    virtual std::optional<HostEvent> takeEvent() = 0;
    virtual void flushEvents() = 0;
    virtual MouseState mouse() = 0;
    // True once per press since the previous call, even if it was already released.
    virtual bool takeClick() = 0;
    // pin is in screen coordinates with inclusive bottom and right.
    virtual void setCursor(CursorKind kind, const Rect& pin) = 0;
    virtual int64_t soundVolume() = 0;
    virtual void setSoundVolume(int64_t volume) = 0;
    // None only when no such file exists (the game then creates it); a file that exists
    // but cannot be read gives no bytes, which the game reports and never writes over.
    virtual std::optional<std::vector<uint8_t>> readFile(const std::string& name) = 0;
    virtual bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) = 0;
    virtual void beep() = 0;
    virtual void quit() = 0;
};
