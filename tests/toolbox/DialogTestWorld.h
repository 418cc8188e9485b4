// DialogTestWorld.h — a headless machine for dialog tests: the scripted host, plus raw
// key bytes of any value and a mouse button held down until a chosen time.
#pragma once

#include <deque>
#include <memory>
#include <optional>

#include "headless/ScriptHost.h"
#include "headless/ScriptedGame.h"

class DialogTestHost : public ScriptHost {
public:
    std::deque<HostEvent> injected; // delivered before the script's events
    double buttonUpAt = 0.0;        // the button is held while time() is below this

    std::optional<HostEvent> takeEvent() override {
        if (injected.empty()) return ScriptHost::takeEvent();
        const HostEvent e = injected.front();
        injected.pop_front();
        return e;
    }
    MouseState mouse() override {
        return MouseState{ScriptHost::mouse().where, time() < buttonUpAt};
    }
};

struct DialogWorld : ScriptedToolbox<DialogTestHost> {

    // Screen point of a dialog-local point.
    static Point screenPoint(int64_t v, int64_t h) {
        return Point(h + Toolbox::dialogRect.left, v + Toolbox::dialogRect.top);
    }
    // Pixel at dialog-local (v, h).
    bool black(int64_t v, int64_t h) const {
        const Point p = screenPoint(v, h);
        return screen.pixel(p.h, p.v);
    }
    void key(uint8_t c) { host->injected.push_back(HostEvent::keyDown(c)); }
    // A scripted click: it also moves the pointer there, for the tracking.
    void click(int64_t v, int64_t h) {
        host->at(host->time(), ScriptHost::click(screenPoint(v, h)));
    }
};
