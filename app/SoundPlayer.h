// SoundPlayer.h — plays the four-tone synthesizer through an SDL audio device: mono
// 32-bit float at the device's own rate, the callback pulling each buffer straight from
// FTSound::render on the audio thread.
//
//   SoundPlayer player(toolbox.sound(), host.alertRequest()); // plays at once
//
// KT_AUDIOLOG writes one line per rendered buffer to standard error; KT_TAP records the
// mixed output to a sound file. With no audio device it says so on standard error and
// the game plays on silently. Destroying the player closes the device.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/AlertTone.h"

class AudioTap;
class LatencyProbe;
class FTSound;

// "audio <uptime> frames=<n> rms=<rms> bufs=<buffers>\n"; the times and the level in the
// shortest text that reads back as the same value.
std::string audioLogLine(double uptime, size_t frames, float rms, int buffers);
// The root mean square of a buffer (0 for an empty one), as the log reports it.
float rootMeanSquare(const float* samples, size_t count);

class SoundPlayer {
public:
    // Rate asked of a device that does not say its own.
    static constexpr int64_t preferredRate = 48000;
    // Rate used when a device reports none.
    static constexpr int64_t fallbackRate = 44100;

    // The aids for tests and benchmarks (KT_AUDIOLOG, KT_TAP).
    struct Options {
        bool log = false;               // a line on standard error for every buffer
        std::optional<std::string> tap; // the mixed output recorded to this sound file
    };

    // The probe, if any, is told of every render and of the device's buffer.
    SoundPlayer(FTSound& sound, std::atomic<bool>& alertRequest, const Options& options,
                LatencyProbe* probe = nullptr);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    bool playing() const { return device != 0; }
    // Stops the output where it is (the window is minimised), or lets it go on.
    void pause(bool paused);
    // Plays `sound` from the next buffer on (a replay started again has a new toolbox).
    void play(FTSound& sound);
    int64_t sampleRate() const { return rate; }

private:
    void open();
    static void callback(void* self, uint8_t* stream, int length);
    void render(float* out, size_t count);

    FTSound* sound; // the audio thread's, changed only with the device locked
    std::atomic<bool>& alertRequest;
    AlertTone alert;
    const bool logging;
    int64_t rate = fallbackRate;
    uint32_t device = 0; // SDL_AudioDeviceID; 0 when none could be opened
    std::unique_ptr<AudioTap> tap;
    LatencyProbe* const probe;
};
