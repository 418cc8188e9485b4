// SoundSamplesTest.cpp — renders the synthesizer into WAV files that a person can listen
// to: a chord, a sweep over every note, the noise voice and note 49 alone. They land in
// <build>/sound-samples/; tests/sound_wav.sh checks them with sox.
#include "sound/FTSound.h"
#include "sound/Wav.h"

#include <gtest/gtest.h>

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
        const std::filesystem::path dir = std::filesystem::path(KT_BINARY_DIR) / "sound-samples";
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
}

TEST_F(SoundSamples, Sweep) {
    // Every note from the lowest to the highest, a twentieth of a second each.
    for (size_t note = 1; note < Artwork::noteRate.size(); ++note) {
        setVoices({{FTSound::Wave::triangle, Artwork::noteRate[note]}});
        renderFor(samplesPerSecond / 20);
    }
    write("sweep.wav");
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
}

TEST_F(SoundSamples, Note49) {
    setVoices({{FTSound::Wave::triangle, Artwork::noteRate[49]}});
    renderFor(2 * samplesPerSecond);
    write("note49.wav");
}

} // namespace
