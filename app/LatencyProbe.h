// LatencyProbe.h — KT_LATENCYLOG=FILE: a diagnostic log of when clicks reach the
// program, when pictures reach the window and when a boom is started by the game and
// leaves the audio callback, for the latency benchmark (bench/latency.py) to correlate.
// Every line is "<what> <uptime seconds> [details]" on the same clock as MacHost::now:
//
//   click 12.3456              the click's SDL event time
//   frame 12.3601 0a3f...      a present returned; the watched rectangle's pixels, hex
//   boom 13.0012               the game thread started a boom (voice 0 jumped to noise)
//   boomout 13.0120            the audio callback that rendered its first samples returned
//   audio-buffer 1024 48000    the device's buffer: frames, sample rate
//
// KT_LATENCYWATCH="left,top,right,bottom" names the watched rectangle (the whole screen
// when unset). Without KT_LATENCYLOG there is no probe and no cost.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "quickdraw/Screen.h"

class FTSound;
struct DesktopAids;

class LatencyProbe {
public:
    // The probe KT_LATENCYLOG asks for, or none.
    static std::unique_ptr<LatencyProbe> open(const DesktopAids& aids);
    LatencyProbe(std::FILE* file, const Rect& watch);
    ~LatencyProbe();
    LatencyProbe(const LatencyProbe&) = delete;
    LatencyProbe& operator=(const LatencyProbe&) = delete;

    // User-interface thread: a press with its SDL timestamp (milliseconds of SDL_GetTicks),
    // and a picture that has just been presented.
    void click(uint32_t sdlTimestamp);
    void presented(const Screen::Bits& shown);
    // Game thread, once per wait: notes a boom that started since the last look.
    void watchBoom(const FTSound& sound);
    // Audio thread, around one render: notes whether the buffer holds a boom's start.
    void rendering(const FTSound& sound);
    void rendered();
    void audioBuffer(int64_t frames, int64_t rate);

    // The rectangle's pixels as hex, four pixels a digit, row after row (1 = black).
    static std::string watchedPixels(const Screen::Bits& bits, const Rect& watch);
    // Whether a boom started between two looks at voice 0: a noise voice's rate only
    // falls during a boom, so a rise (or noise where there was none) is a new one.
    static bool boomStarted(int64_t lastRate, bool noise, int64_t rate);

private:
    void line(const char* what, double at, const std::string& details = "");

    std::mutex lock; // guards the file
    std::FILE* const file;
    const Rect watch;
    int64_t gameRate = 0;  // voice 0's noise rate at the game thread's last look
    int64_t audioRate = 0; // and at the audio thread's
    bool boomInBuffer = false;
};
