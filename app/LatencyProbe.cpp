// LatencyProbe.cpp — the latency log.
#include "app/LatencyProbe.h"

#include <SDL.h>

#include <sstream>

#include "app/Environment.h"
#include "app/Platform.h"
#include "base/NumberText.h"
#include "sound/FTSound.h"

namespace {
constexpr int64_t boomVoice = 0;

// Voice 0's rate when it plays noise, else 0.
int64_t noiseRate(const FTSound& sound) {
    // 0 stands for no noise, which lets one comparison of rates cover both a new noise and a
    // higher one.
    return sound.wave(boomVoice) == FTSound::Wave::noise ? sound.rate(boomVoice) : 0;
}
} // namespace

std::unique_ptr<LatencyProbe> LatencyProbe::open(const DesktopAids& aids) {
    if (!aids.latencyLog) return nullptr;
    const char* path = aids.latencyLog->c_str();
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        std::fprintf(stderr, "latency log: cannot write %s\n", path);
        return nullptr;
    }
    return std::make_unique<LatencyProbe>(file, aids.latencyWatch);
}

LatencyProbe::LatencyProbe(std::FILE* file_, const Rect& watch_) : file(file_), watch(watch_) {}

// The probe owns the file handed to its constructor, so nobody else may close it.
LatencyProbe::~LatencyProbe() { std::fclose(file); }

void LatencyProbe::line(const char* what, double at, const std::string& details) {
    // The window, game and audio threads all log here, and the lock keeps their lines whole. Times
    // are taken before it, so neighbouring lines may be slightly out of order.
    std::lock_guard<std::mutex> guard(lock);
    std::fprintf(file, "%s %s%s%s\n", what, shortest(at).c_str(), details.empty() ? "" : " ",
                 details.c_str());
    // Flushed line by line, so the log is complete up to the last event even if the program ends
    // abruptly.
    std::fflush(file);
}

// SDL stamps an event with SDL_GetTicks when it takes it from the window system; its age
// now, taken from our clock, puts it on the log's clock.
void LatencyProbe::click(uint32_t sdlTimestamp) {
    // Subtracted as unsigned 32-bit numbers before the conversion, so the age survives the tick
    // counter's wrap: a stamp of 4294967290 handled at tick 4 gives 10 ms.
    const double age = static_cast<double>(SDL_GetTicks() - sdlTimestamp) / 1000.0;
    line("click", uptimeSeconds() - age);
}

void LatencyProbe::presented(const Screen::Bits& shown) {
    line("frame", uptimeSeconds(), watchedPixels(shown, watch));
}

bool LatencyProbe::boomStarted(int64_t lastRate, bool noise, int64_t rate) {
    // From 0 to 900 is a start, 900 to 850 is the same boom falling, and 850 to 900 is a new one.
    return noise && rate > lastRate;
}

void LatencyProbe::watchBoom(const FTSound& sound) {
    const int64_t rate = noiseRate(sound);
    if (boomStarted(gameRate, rate != 0, rate)) line("boom", uptimeSeconds());
    gameRate = rate;
}

void LatencyProbe::rendering(const FTSound& sound) {
    const int64_t rate = noiseRate(sound);
    // Each thread compares with its own last rate, so gameRate and audioRate need no lock. The
    // result waits for rendered(), which must follow on the same thread.
    boomInBuffer = boomStarted(audioRate, rate != 0, rate);
    audioRate = rate;
}

void LatencyProbe::rendered() {
    if (boomInBuffer) line("boomout", uptimeSeconds());
}

void LatencyProbe::audioBuffer(int64_t frames, int64_t rate) {
    line("audio-buffer", uptimeSeconds(), std::to_string(frames) + " " + std::to_string(rate));
}

std::string LatencyProbe::watchedPixels(const Screen::Bits& bits, const Rect& watch) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    int64_t nibble = 0, count = 0;
    for (int64_t v = watch.top; v < watch.bottom; ++v)
        for (int64_t h = watch.left; h < watch.right; ++h) {
            // The first pixel of four ends up in the highest bit: black, white, black, black is
            // 1011, the digit b.
            nibble = nibble << 1 | (screenbits::test(bits, screenbits::index(h, v)) ? 1 : 0);
            if (++count % 4 == 0) {
                hex += digits[nibble];
                nibble = 0;
            }
        }
    // Digits run on across row ends, so only the very last can be short. It is filled with zeros
    // on the right: two black pixels left over give 1100, the digit c.
    if (count % 4 != 0) hex += digits[nibble << (4 - count % 4)];
    return hex;
}
