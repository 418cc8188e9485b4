// SoundSamplesTest.cpp — renders the synthesizer into WAV files that a person can listen
// to: a chord, a sweep over every note, the noise voice and note 49 alone, each checked
// for what a listener would hear (all four voices, a rising pitch, a bright hiss, 440 Hz).
// They land in <build>/sound-samples/, or in $KT_SOUND_SAMPLES when it is set:
// tests/sound_wav.sh renders its own copies there and checks them with sox.
#include "game/NoteRates.h"
#include "sound/FTSound.h"
#include "sound/Wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double outputRate = 48000.0;
constexpr size_t samplesPerSecond = 48000;

struct Voice {
    FTSound::Wave wave;
    int64_t rate;
};

std::filesystem::path samplesDirectory() {
    if (const char* dir = std::getenv("KT_SOUND_SAMPLES")) return dir;
    return std::filesystem::path(KT_BINARY_DIR) / "sound-samples";
}

float peak(const std::vector<float>& samples) {
    float loudest = 0;
    for (float s : samples) loudest = std::max(loudest, std::abs(s));
    return loudest;
}

// How often the signal rises through zero in samples [from, from + count).
int64_t risingCrossings(const std::vector<float>& samples, size_t from, size_t count) {
    int64_t crossings = 0;
    for (size_t i = from + 1; i < from + count; ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
    return crossings;
}

class SoundSamples : public ::testing::Test {
protected:
    FTSound sound;
    std::vector<float> samples;

    void SetUp() override {
        sound.setVolume(7);
        sound.setPlaying(true);
    }

    void setVoices(const std::vector<Voice>& voices) {
        for (size_t v = 0; v < voices.size(); ++v) {
            sound.setWave(static_cast<int64_t>(v), voices[v].wave);
            sound.setRate(static_cast<int64_t>(v), voices[v].rate);
        }
    }

    void renderFor(size_t count) {
        const size_t at = samples.size();
        samples.resize(at + count);
        sound.render(&samples[at], count, outputRate);
    }

    // Writes the samples and reads the file back to check it arrived whole.
    void write(const std::string& name) {
        const std::filesystem::path dir = samplesDirectory();
        std::filesystem::create_directories(dir);
        const std::vector<uint8_t> bytes = makeWAV(samples, samplesPerSecond);
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        EXPECT_EQ(std::filesystem::file_size(path), 44 + 2 * samples.size()) << path;
    }
};

TEST_F(SoundSamples, Chord) {
    // C major over two octaves' span: C4, E4, G4, C5, on the four voices.
    setVoices({{FTSound::Wave::triangle, Artwork::noteRate[40]},
               {FTSound::Wave::triangle, Artwork::noteRate[44]},
               {FTSound::Wave::triangle, Artwork::noteRate[47]},
               {FTSound::Wave::triangle, Artwork::noteRate[52]}});
    renderFor(2 * samplesPerSecond);
    write("chord.wav");

    // All four voices add up: where their waves meet, the chord is louder than three
    // voices could be, against the lowest alone.
    FTSound alone;
    alone.setVolume(7);
    alone.setPlaying(true);
    alone.setWave(0, FTSound::Wave::triangle);
    alone.setRate(0, Artwork::noteRate[40]);
    std::vector<float> lowest(2 * samplesPerSecond);
    alone.render(lowest.data(), lowest.size(), outputRate);
    EXPECT_GT(peak(samples), 3.2F * peak(lowest));
}

TEST_F(SoundSamples, Sweep) {
    // Every note from the lowest to the highest, a twentieth of a second each.
    constexpr size_t perNote = samplesPerSecond / 20;
    for (size_t note = 1; note < Artwork::noteRate.size(); ++note) {
        setVoices({{FTSound::Wave::triangle, Artwork::noteRate[note]}});
        renderFor(perNote);
    }
    write("sweep.wav");

    // The pitch climbs note by note (a twentieth of a second may cut one wave more or
    // less), and an octave (twelve notes) up has twice the waves, once there are enough
    // of them to tell.
    std::vector<int64_t> waves;
    for (size_t at = 0; at < samples.size(); at += perNote)
        waves.push_back(risingCrossings(samples, at, perNote));
    for (size_t n = 1; n < waves.size(); ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_GE(waves[n], waves[n - 1] - 1);
        if (n >= 12 && waves[n - 12] >= 10) {
            EXPECT_NEAR(waves[n], 2 * waves[n - 12], 2);
        }
    }
    EXPECT_GT(waves.back(), 50 * waves.front());
}

TEST_F(SoundSamples, Noise) {
    // A table of pseudo-random bytes played at one entry per reference sample.
    WaveTable noise{};
    uint16_t seed = 20457;
    for (uint8_t& entry : noise) {
        seed = static_cast<uint16_t>(seed * 997 + 2897);
        entry = static_cast<uint8_t>(seed & 0xFF);
    }
    sound.setNoise(noise);
    setVoices({{FTSound::Wave::noise, 0x10000}});
    renderFor(2 * samplesPerSecond);
    write("noise.wav");

    // A hiss, not a note: it rises through zero thousands of times a second.
    EXPECT_GT(risingCrossings(samples, 0, samples.size()), 2 * 3000);
}

TEST_F(SoundSamples, Note49) {
    setVoices({{FTSound::Wave::triangle, Artwork::noteRate[49]}});
    renderFor(2 * samplesPerSecond);
    write("note49.wav");

    // Note 49 is the A above middle C: 440 waves a second.
    EXPECT_NEAR(risingCrossings(samples, 0, samples.size()), 2 * 440, 2);
}

} // namespace
