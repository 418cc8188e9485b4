// Wav.h — builds a mono 16-bit PCM WAV file in memory from the synthesizer's samples.
//
// The caller writes the bytes wherever it wants:
//
//     std::vector<uint8_t> file = makeWAV(samples, 48000);
//
// Layout: "RIFF", size, "WAVEfmt ", a 16-byte PCM format chunk (one channel), then the
// "data" chunk; every integer little-endian.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// One synthesizer sample as signed 16-bit PCM: full scale is ±32000, not ±32767.
// 1 or more gives 32000; anything else is clamped at −1 (a NaN counts as −1), scaled by
// 32000 and truncated towards zero.
int16_t wavSample(float sample);

// The whole file: a 44-byte header followed by one wavSample per sample.
std::vector<uint8_t> makeWAV(std::span<const float> samples, uint32_t sampleRate);
