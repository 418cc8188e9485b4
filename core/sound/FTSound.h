// FTSound.h — the four-voice wave-table synthesizer, after the classic four-tone driver.
//
// Each voice steps through a 256-entry table at a 16.16 fixed-point rate measured
// against 22254.54 Hz; the four voices are summed into one mono signal. The game thread
// sets rates, waves, duration, playing and volume; whoever plays or records the sound
// pulls samples with render(), possibly from a real-time audio thread:
//
//     FTSound sound;
//     sound.setRate(0, 331706); // 440 Hz
//     sound.setVolume(7);
//     sound.setPlaying(true);
//     sound.render(buffer, 512, 48000.0);
//
// Every operation takes the synthesizer's one lock for its single access; render holds it
// for the whole buffer, so one buffer always sees one consistent set of voices.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "sound/WaveTables.h"

class FTSound {
public:
    enum class Wave { triangle, plane, bonk, noise };

    static constexpr int64_t voiceCount = 4;
    // The sample rate the voices' rates are defined against, whatever the output uses.
    static constexpr double referenceRate = 22254.54;

    FTSound() = default;
    FTSound(const FTSound&) = delete;
    FTSound& operator=(const FTSound&) = delete;

    int64_t rate(int64_t voice) const;
    void setRate(int64_t voice, int64_t rate);
    Wave wave(int64_t voice) const;
    // The phase is kept, so the new shape continues from the old position.
    void setWave(int64_t voice, Wave wave);
    // Position in the voice's table, in [0, 256) for rates that are not negative.
    double phase(int64_t voice) const;

    // Remaining sound-driver runs before the sound stops.
    int64_t duration() const;
    void setDuration(int64_t duration);
    bool playing() const;
    void setPlaying(bool playing);
    // The table of the voices whose wave is noise; replaced as a whole.
    WaveTable noise() const;
    void setNoise(const WaveTable& noise);
    // 0–7, a copy of the host's speaker volume kept by the toolbox.
    int64_t volume() const;
    void setVolume(int64_t volume);

    // Fills out with the next count mono samples at sampleRate Hz. Real-time safe: no
    // allocation, no lock but the synthesizer's own, no system call.
    void render(float* out, size_t count, double sampleRate);

private:
    static constexpr WaveTable filledWith(uint8_t value) {
        WaveTable table{};
        table.fill(value);
        return table;
    }
    const WaveTable& tableFor(Wave wave) const;

    mutable std::mutex lock;                 // guards every field below
    std::array<int64_t, voiceCount> rates{}; // 16.16 table positions per reference sample
    std::array<Wave, voiceCount> waves{Wave::triangle, Wave::triangle, Wave::triangle,
                                       Wave::triangle};
    std::array<double, voiceCount> phases{}; // persists from one render to the next
    int64_t _duration = 0;                   // counted down by the toolbox's sound driver
    bool _playing = false;
    WaveTable noiseTable = filledWith(128); // silent until the game makes its noise
    int64_t _volume = 0;
};
