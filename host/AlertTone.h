// AlertTone.h — the short tone that stands in for the system alert sound, mixed by an
// audio output over the synthesizer's samples (SDL and the browser have no alert sound).
//
//   AlertTone tone;
//   tone.start(48000.0);         // when the game beeps
//   tone.mixInto(buffer, count); // after each render, until the tone has ended
#pragma once

#include <cstddef>
#include <cstdint>

// Used from the audio output's callback only.
class AlertTone {
public:
    static constexpr double frequency = 880.0;
    static constexpr double seconds = 0.15;
    static constexpr float loudness = 0.25f;

    void start(double sampleRate);
    // Adds the tone's next samples to out; does nothing once the tone has ended.
    void mixInto(float* out, size_t count);

private:
    int64_t remaining = 0; // samples still to sound
    int64_t length = 0;
    double step = 0;  // cycles per sample
    double phase = 0; // in cycles
};
