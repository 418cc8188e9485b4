// World.h — a headless machine for tests: a screen, a scripted host and a toolbox on it.
#pragma once

#include <memory>

#include "headless/ScriptHost.h"
#include "quickdraw/Screen.h"
#include "toolbox/Toolbox.h"

struct World {
    std::shared_ptr<ScriptHost> host = std::make_shared<ScriptHost>();
    Screen screen;
    Toolbox tb{host, screen};

    World() { host->toolbox = &tb; }

    // Runs idle() until the virtual clock reaches `seconds`.
    void idleUntil(double seconds) {
        while (host->time() < seconds) host->idle();
    }
};
