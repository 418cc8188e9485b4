// Hosts.h — small hosts the tests build on the scripted one: a clock set by hand, writes
// that can be refused, and a hook once per tick. The last two wrap any scripted host, so
// a test can have both.
//
//   ScriptedToolbox<ManualClockHost> w;     w.host->clock = 1.0;
//   ScriptedGame<RefusingHost<>> w;         w.host->refuseWrites(true);
//   ScriptedGame<TickingHost<>> w;          w.host->onTick = [&] { check(w.game); };
//   ScriptedGame<TickingHost<RefusingHost<>>> w;
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "headless/ScriptHost.h"
#include "toolbox/TickClock.h"

// A scripted host whose clock moves only when the test sets it, or by a tenth of a tick
// at each idle(), which it counts.
class ManualClockHost : public ScriptHost {
public:
    double clock = 0;
    int idles = 0;
    double now() override { return clock; }
    void idle() override {
        ++idles;
        clock += idleStep;
    }
};

// Counts the writes the toolbox tries, and refuses each while refuseWrite answers true.
template <typename Base = ScriptHost> class RefusingHost : public Base {
public:
    std::function<bool()> refuseWrite;
    int64_t writes = 0; // attempts, refused or not

    void refuseWrites(bool refuse) {
        refuseWrite = [refuse] { return refuse; };
    }
    bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) override {
        ++writes;
        if (refuseWrite && refuseWrite()) return false;
        return Base::writeFile(name, bytes);
    }
};

// Calls onTick once for every tick its clock enters, from idle() (the game waits there,
// between its own steps), after the script's actions due by then.
template <typename Base = ScriptHost> class TickingHost : public Base {
public:
    std::function<void()> onTick;

    void idle() override {
        Base::idle();
        const int64_t tick = TickClock::ticksIn(this->time());
        if (tick == lastTick_) return;
        lastTick_ = tick;
        if (onTick) onTick();
    }

private:
    int64_t lastTick_ = -1;
};
