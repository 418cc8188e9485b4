// SoundPlayer.cpp — the SDL audio device, its render callback, the alert tone and the
// optional render log and recording.
#include "app/SoundPlayer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/AudioTap.h"
#include "app/LatencyProbe.h"
#include "app/Platform.h"
#include "base/NumberText.h"
#include "sound/FTSound.h"

namespace {
constexpr uint16_t bufferFrames = 1024; // about 21 ms at 48 kHz

// The device's own rate if SDL can say it before opening, else what we prefer.
int askedRate() {
    SDL_AudioSpec info{};
    if (SDL_GetDefaultAudioInfo(nullptr, &info, 0) == 0 && info.freq > 0) return info.freq;
    return static_cast<int>(SoundPlayer::preferredRate);
}
} // namespace

std::string audioLogLine(double uptime, size_t frames, float rms, int buffers) {
    return "audio " + shortest(uptime) + " frames=" + std::to_string(frames) +
           " rms=" + shortest(rms) + " bufs=" + std::to_string(buffers) + "\n";
}

float rootMeanSquare(const float* samples, size_t count) {
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<size_t>(count, 1))));
}

SoundPlayer::SoundPlayer(FTSound& sound_, std::atomic<bool>& alertRequest_, const Options& options,
                         LatencyProbe* probe_)
    : sound(&sound_), alertRequest(alertRequest_), logging(options.log), probe(probe_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) open();
    if (device == 0) {
        std::fprintf(stderr, "audio engine: %s\n", SDL_GetError());
        return;
    }
    if (options.tap) tap = AudioTap::open(*options.tap, rate);
    SDL_PauseAudioDevice(device, 0);
}

void SoundPlayer::pause(bool paused) {
    if (device != 0) SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

// Locking the device waits for a running callback, and keeps the next one until it is
// unlocked.
void SoundPlayer::play(FTSound& next) {
    if (device != 0) SDL_LockAudioDevice(device);
    sound = &next;
    if (device != 0) SDL_UnlockAudioDevice(device);
}

// Mono float at the device's own rate; SDL converts if the device wants another format.
void SoundPlayer::open() {
    SDL_AudioSpec want{};
    want.freq = askedRate();
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = bufferFrames;
    want.callback = &SoundPlayer::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    rate = have.freq > 0 ? have.freq : fallbackRate;
    if (device != 0 && probe != nullptr) probe->audioBuffer(have.samples, rate);
}

SoundPlayer::~SoundPlayer() {
    // Closing waits for a running callback, so the tap is fed no more once it returns.
    if (device != 0) SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundPlayer::callback(void* self, uint8_t* stream, int length) {
    static_cast<SoundPlayer*>(self)->render(reinterpret_cast<float*>(stream),
                                            static_cast<size_t>(length) / sizeof(float));
}

void SoundPlayer::render(float* out, size_t count) {
    if (probe != nullptr) probe->rendering(*sound);
    sound->render(out, count, static_cast<double>(rate));
    if (alertRequest.exchange(false, std::memory_order_relaxed))
        alert.start(static_cast<double>(rate));
    alert.mixInto(out, count);
    if (tap) tap->push(out, count);
    if (probe != nullptr) probe->rendered();
    if (logging) {
        const std::string line =
            audioLogLine(uptimeSeconds(), count, rootMeanSquare(out, count), 1);
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}
