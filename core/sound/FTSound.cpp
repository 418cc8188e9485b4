// FTSound.cpp — the synthesizer's locked accessors and its sample loop.
#include "sound/FTSound.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Fatal.h"

namespace {

// The range is checked while the number is still signed, before it becomes an index. Callers do
// this ahead of taking the lock.
size_t voiceIndex(int64_t voice) {
    if (voice < 0 || voice >= FTSound::voiceCount)
        ktFatal("FTSound: no voice " + std::to_string(voice));
    return static_cast<size_t>(voice);
}

// Moves a voice one output sample on and gives the table entry it lands on. Only a phase
// that passed the end wraps; the index keeps the low 8 bits of the truncated phase.
size_t advance(double& phase, double increment) {
    phase += increment;
    // Whole table lengths are taken off and the fraction is kept: 600.25 becomes 88.25.
    if (phase >= 256.0) phase -= std::floor(phase / 256.0) * 256.0;
    // A negative phase is not wrapped above; going through a signed integer lets the mask handle
    // it, so -1.5 truncates to -1 and reads entry 255.
    return static_cast<size_t>(static_cast<int64_t>(phase) & 0xFF);
}

} // namespace

int64_t FTSound::rate(int64_t voice) const {
    const size_t v = voiceIndex(voice);
    std::lock_guard guard(lock);
    return rates[v];
}

void FTSound::setRate(int64_t voice, int64_t rate) {
    const size_t v = voiceIndex(voice);
    std::lock_guard guard(lock);
    rates[v] = rate;
}

FTSound::Wave FTSound::wave(int64_t voice) const {
    const size_t v = voiceIndex(voice);
    std::lock_guard guard(lock);
    return waves[v];
}

void FTSound::setWave(int64_t voice, Wave wave) {
    const size_t v = voiceIndex(voice);
    std::lock_guard guard(lock);
    waves[v] = wave;
}

double FTSound::phase(int64_t voice) const {
    const size_t v = voiceIndex(voice);
    std::lock_guard guard(lock);
    return phases[v];
}

int64_t FTSound::duration() const {
    std::lock_guard guard(lock);
    return _duration;
}

void FTSound::setDuration(int64_t duration) {
    std::lock_guard guard(lock);
    _duration = duration;
}

bool FTSound::playing() const {
    std::lock_guard guard(lock);
    return _playing;
}

void FTSound::setPlaying(bool playing) {
    std::lock_guard guard(lock);
    _playing = playing;
}

// Returns a copy made under the lock; a reference would be read after the lock was released.
WaveTable FTSound::noise() const {
    std::lock_guard guard(lock);
    return noiseTable;
}

void FTSound::setNoise(const WaveTable& noise) {
    std::lock_guard guard(lock);
    noiseTable = noise;
}

int64_t FTSound::volume() const {
    std::lock_guard guard(lock);
    return _volume;
}

void FTSound::setVolume(int64_t volume) {
    std::lock_guard guard(lock);
    _volume = volume;
}

// Takes no lock itself, yet may return a reference to noiseTable, so the caller must hold the lock
// for as long as it reads the table.
const WaveTable& FTSound::tableFor(Wave wave) const {
    switch (wave) {
    case Wave::triangle:
        return Waves::waveTriangle;
    case Wave::plane:
        return Waves::wavePlane;
    case Wave::bonk:
        return Waves::waveBonk;
    case Wave::noise:
        return noiseTable;
    }
    ktFatal("FTSound: unknown wave");
}

void FTSound::render(float* out, size_t count, double sampleRate) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(sampleRate > 0.0 && std::isfinite(sampleRate)))
        ktFatal("FTSound: render needs a positive, finite sample rate");
    // Held for the whole buffer: a setter called meanwhile waits, and its change is heard from the
    // next buffer on.
    std::lock_guard guard(lock);
    // Silence leaves the phases alone, so the voices resume where they stopped.
    if (!_playing || _volume <= 0) {
        std::fill_n(out, count, 0.0f);
        return;
    }

    // Everything the loop reads is settled once per buffer; the phases live in locals so
    // that the table reads cannot force them back to memory.
    const double referenceSteps = referenceRate / sampleRate;
    std::array<const uint8_t*, voiceCount> tables{};
    std::array<double, voiceCount> increments{};
    for (size_t v = 0; v < tables.size(); ++v) {
        tables[v] = tableFor(waves[v]).data();
        // Rates are 16.16 fixed point, in table entries per sample at referenceRate: 65536 is a
        // step of 1.0 there, and 0.5 when the output runs twice as fast.
        increments[v] = static_cast<double>(rates[v]) * 0x1p-16 * referenceSteps;
    }
    const float gain = static_cast<float>(_volume) / 7.0f * 0.5f;
    std::array<double, voiceCount> phase = phases;

    for (size_t i = 0; i < count; ++i) {
        int64_t sum = 0;
        for (size_t v = 0; v < tables.size(); ++v)
            sum += tables[v][advance(phase[v], increments[v])];
        // For four voices the sum runs from 0 to 1020; a quarter of it, less 128, is centred on
        // zero. A sum of 512 gives 0, and 1020 at volume 7 gives 127/128 * 0.5, about 0.496.
        out[i] = (static_cast<float>(sum) * 0.25f - 128.0f) * (1.0f / 128.0f) * gain;
    }
    // Without this the next buffer would start from the old phases and the waves would jump at the
    // seam.
    phases = phase;
}
