// QuietInputHost.h — an InputHost for the host layer's tests: the input hand-over is
// real; the clock stands at 0, the volume is 5, and files, beeps and quitting do nothing.
// A test overrides what it needs (a clock that moves, a step per wait).
#pragma once

#include "host/InputHost.h"

class QuietInputHost : public InputHost {
public:
    double now() override { return 0.0; }
    void idle() override {}
    int64_t soundVolume() override { return 5; }
    void setSoundVolume(int64_t) override {}
    std::optional<std::vector<uint8_t>> readFile(const std::string&) override {
        return std::nullopt;
    }
    bool writeFile(const std::string&, const std::vector<uint8_t>&) override { return false; }
    void beep() override {}
    void quit() override {}
};
