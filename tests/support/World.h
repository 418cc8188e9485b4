// World.h — a headless machine for tests: a screen, a scripted host and a toolbox on it.
#pragma once

#include "headless/ScriptedGame.h"

struct World : ScriptedToolbox<> {
    // Runs idle() until the virtual clock reaches `seconds`.
    void idleUntil(double seconds) {
        while (host->time() < seconds) host->idle();
    }
};
