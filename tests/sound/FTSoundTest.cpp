// FTSoundTest.cpp — the synthesizer's sample loop: silence, phase stepping and wrapping,
// the levels of the sum, the volume gain and the pitch of a note at any output rate.
#include "sound/FTSound.h"
#include "game/NoteRates.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double reference = FTSound::referenceRate;
constexpr int64_t unitRate = 0x10000; // one table position per reference sample
// NaN equals nothing, itself included, so a sample that render() failed to write cannot pass an
// equality check by chance.
constexpr float unset = std::numeric_limits<float>::quiet_NaN();

// Levels at volume 7 of one voice at a table entry while the other three sit at the
// silent centre: (entry + 3 × 128) / 4 − 128, over 128, times the gain 0.5.
constexpr float bonkHigh = 0.1240234375f; // entry 255
// Here 384 / 4 − 128 = −32, then −0.25, then −0.125. The two levels are not mirror images, because
// 255 lies 127 above the centre and 0 lies 128 below it.
constexpr float bonkLow = -0.125f;        // entry 0

// The tests lean on the state of a new FTSound: each voice at phase 0 and rate 0, on a triangle
// whose entry 0 is the silent centre. A voice that a test leaves alone therefore adds nothing to
// the sum.
class FTSoundTest : public ::testing::Test {
protected:
    FTSound sound;

    void play(int64_t volume) {
        sound.setVolume(volume);
        sound.setPlaying(true);
    }

    std::vector<float> render(size_t count, double sampleRate = reference) {
        std::vector<float> out(count, unset);
        sound.render(out.data(), count, sampleRate);
        return out;
    }

    std::array<double, 4> phases() const {
        return {sound.phase(0), sound.phase(1), sound.phase(2), sound.phase(3)};
    }
};

// Frequency of a rendered tone from its upward crossings of the silent centre: the
// number of whole periods between the first and the last crossing over their distance.
double measuredFrequency(const std::vector<float>& samples, double sampleRate) {
    std::vector<size_t> crossings;
    // Using <= on one side and > on the other counts a stretch of exact zeros as one crossing.
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] <= 0.0f && samples[i] > 0.0f) crossings.push_back(i);
    if (crossings.size() < 2) return 0.0;
    // Crossings at samples 100, 200 and 300 enclose two periods in 200 samples, which is 480 Hz at
    // a rate of 48000. Fewer than two crossings gave 0 above, which no expected pitch matches.
    const double span = static_cast<double>(crossings.back() - crossings.front()) / sampleRate;
    return static_cast<double>(crossings.size() - 1) / span;
}

TEST_F(FTSoundTest, StoppedOrMutedRendersZerosAndLeavesPhasesAlone) {
    struct Case {
        const char* name;
        bool playing;
        int64_t volume;
    };
    const Case cases[] = {
        {"stopped at full volume", false, 7},
        {"playing at volume 0", true, 0},
        {"playing at a negative volume", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int64_t v = 0; v < 4; ++v) {
            sound.setRate(v, 0x12345 * (v + 1));
            sound.setWave(v, FTSound::Wave::bonk);
        }
        play(7);
        // Without this step the phases of the first case would still be 0, and a render that reset
        // them would go unnoticed.
        render(100); // moves the phases somewhere
        const std::array<double, 4> before = phases();

        sound.setPlaying(c.playing);
        sound.setVolume(c.volume);
        for (float sample : render(300, 48000.0)) ASSERT_EQ(sample, 0.0f);
        EXPECT_EQ(phases(), before);
    }
}

TEST_F(FTSoundTest, SilentTriangleVoicesGiveExactZerosAtEveryVolume) {
    // No rate is set, so all four voices rest at the centre: 4 × 128 / 4 − 128 is 0, and no gain
    // can change that.
    for (int64_t volume = 1; volume <= 7; ++volume) {
        SCOPED_TRACE(volume);
        play(volume);
        for (float sample : render(1000, 48000.0)) ASSERT_EQ(sample, 0.0f);
    }
}

TEST_F(FTSoundTest, CountZeroWritesNothing) {
    sound.setRate(0, unitRate);
    play(7);
    float sentinel = 42.0f;
    sound.render(&sentinel, 0, 48000.0);
    EXPECT_EQ(sentinel, 42.0f);
    EXPECT_EQ(sound.phase(0), 0.0);
}

TEST_F(FTSoundTest, IncrementIsTheRateAgainstTheReferenceRate) {
    struct Case {
        int64_t rate;
        double sampleRate;
        size_t samples;
        double phase;
    };
    const Case cases[] = {
        {unitRate, reference, 1, 1.0},
        {unitRate, reference, 200, 200.0},
        {unitRate / 2, reference, 3, 1.5},
        {unitRate, 44100.0, 1, 22254.54 / 44100.0}, // 0.50464…
        {unitRate, 44100.0, 100, 50.46381},
        {unitRate * 3, 48000.0, 1, 3.0 * (22254.54 / 48000.0)}, // ratio first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " at " << c.sampleRate << " Hz");
        FTSound fresh;
        fresh.setRate(0, c.rate);
        fresh.setVolume(7);
        fresh.setPlaying(true);
        std::vector<float> out(c.samples);
        fresh.render(out.data(), out.size(), c.sampleRate);
        // The tolerance covers the rounding of repeated additions and the shortened literal
        // 50.46381. A single step has no such excuse and must match to the last bit, which is why
        // the table divides before it multiplies by 3.
        EXPECT_NEAR(fresh.phase(0), c.phase, 1e-4);
        if (c.samples == 1) {
            EXPECT_EQ(fresh.phase(0), c.phase);
        }
    }
}

TEST_F(FTSoundTest, PhaseWrapsAt256KeepingTheFraction) {
    play(7);
    sound.setRate(0, unitRate / 2);
    // 511 half steps make 255.5, the last half position before the wrap. Halves and quarters are
    // exact in binary, so the phases can be compared with ==.
    render(511);
    ASSERT_EQ(sound.phase(0), 255.5);

    sound.setRate(0, unitRate);
    render(1);
    EXPECT_EQ(sound.phase(0), 0.5); // not 256.5

    // A step of several whole tables lands on the same fraction.
    sound.setRate(0, 3 * 256 * unitRate + unitRate / 4);
    render(1);
    // 0.5 + 768.25 = 768.75, and three tables less is 0.75. Taking off 256 only once would leave
    // 512.75, far outside the table.
    EXPECT_EQ(sound.phase(0), 0.75);
}

TEST_F(FTSoundTest, BonkIsASquareOfTwoLevels) {
    play(7);
    sound.setWave(0, FTSound::Wave::bonk);
    sound.setRate(0, unitRate);
    const std::vector<float> out = render(512);
    // The phase moves before the read, so sample i plays entry i + 1.
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        // Sample 126 is the last high one (entry 127), sample 127 the first low one, and sample
        // 255 wraps to entry 0. The 512 samples go through the table twice.
        const size_t entry = (i + 1) % 256;
        ASSERT_EQ(out[i], entry < 128 ? bonkHigh : bonkLow);
    }
}

TEST_F(FTSoundTest, FrozenVoicesStillCount) {
    play(7);
    // The sum is 4 × 255 / 4 − 128 = 127, over 128 and times 0.5, which is 0.49609375.
    for (int64_t v = 0; v < 4; ++v) sound.setWave(v, FTSound::Wave::bonk);
    // Four voices at rate 0 on entry 0 (255) give the largest sample there is.
    for (float sample : render(64)) ASSERT_EQ(sample, 0.49609375f);

    for (int64_t v = 1; v < 4; ++v) sound.setWave(v, FTSound::Wave::triangle);
    for (float sample : render(64)) ASSERT_EQ(sample, bonkHigh); // a constant offset
}

TEST_F(FTSoundTest, VolumeStepsAreLinearInFourteenths) {
    sound.setWave(0, FTSound::Wave::bonk);
    for (int64_t volume = 1; volume <= 7; ++volume) {
        SCOPED_TRACE(volume);
        play(volume);
        // The first factor is bonkHigh before its gain, 31.75 / 128. Volume 7 gives 7/14, the gain
        // of 0.5 used above; fourteenths are not exact in binary, hence the looser comparison.
        const float expected = 0.248046875f * static_cast<float>(volume) / 14.0f;
        EXPECT_FLOAT_EQ(render(1)[0], expected);
    }
}

TEST_F(FTSoundTest, ChangingTheWaveKeepsThePhase) {
    play(7);
    sound.setRate(0, unitRate);
    render(100);
    sound.setWave(0, FTSound::Wave::bonk);
    EXPECT_EQ(sound.phase(0), 100.0);
    // 28 samples are just enough to go from phase 100 to entry 128, where the square falls.
    const std::vector<float> out = render(28);
    EXPECT_EQ(out.front(), bonkHigh); // entry 101
    EXPECT_EQ(out.back(), bonkLow);   // entry 128
}

TEST_F(FTSoundTest, NoiseVoicesReadTheNoiseTable) {
    play(7);
    sound.setWave(0, FTSound::Wave::noise);
    sound.setRate(0, unitRate);
    for (float sample : render(300)) ASSERT_EQ(sample, 0.0f); // the table starts at 128

    // Entry i holds the value i, so each sample tells which entry was read.
    WaveTable ramp{};
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i);
    sound.setNoise(ramp);
    EXPECT_EQ(sound.noise(), ramp);
    // The 300 samples above left the phase at 300 − 256 = 44. The first sample below therefore
    // reads entry 45 and must be (45 − 128) / 1024.
    const double start = sound.phase(0);
    const std::vector<float> out = render(256);
    for (size_t i = 0; i < out.size(); ++i) {
        const double entry = std::fmod(start + static_cast<double>(i + 1), 256.0);
        // Each quarter step of the sum is 1/1024 at volume 7.
        ASSERT_EQ(out[i], static_cast<float>((std::floor(entry) - 128.0) / 1024.0)) << i;
    }
}

TEST_F(FTSoundTest, RenderingInPiecesContinuesWhereTheLastBufferEnded) {
    auto setUp = [](FTSound& s) {
        s.setRate(0, Artwork::noteRate[40]);
        s.setRate(1, 0x9876);
        s.setWave(1, FTSound::Wave::plane);
        s.setRate(2, 123457);
        s.setWave(2, FTSound::Wave::bonk);
        s.setVolume(6);
        s.setPlaying(true);
    };
    setUp(sound);
    const std::vector<float> whole = render(4800, 48000.0);

    FTSound pieces;
    setUp(pieces);
    std::vector<float> joined(whole.size());
    // 4800 is 30 pieces of 160, so the last piece ends exactly at the end of the vector. The count
    // must stay a multiple of 160, or render() would write past it.
    for (size_t at = 0; at < joined.size(); at += 160) pieces.render(&joined[at], 160, 48000.0);
    EXPECT_EQ(joined, whole);
}

TEST_F(FTSoundTest, NoteSoundsAtItsPitchAtEveryOutputRate) {
    struct Case {
        size_t note;
        double hertz;
    };
    // The notes are numbered like the keys of a piano, with 440 Hz at 49 and twelve to the octave:
    // note 1 is four octaves lower, 440 / 16 = 27.5.
    const Case notes[] = {{1, 27.5}, {49, 440.0}, {88, 4186.0}};
    const double outputRates[] = {reference, 44100.0, 48000.0};
    for (const Case& c : notes) {
        for (double outputRate : outputRates) {
            SCOPED_TRACE(::testing::Message() << "note " << c.note << " at " << outputRate);
            FTSound tone;
            tone.setRate(0, Artwork::noteRate[c.note]);
            tone.setVolume(7);
            tone.setPlaying(true);
            // Two seconds hold about 55 periods of the lowest note, so placing a crossing only to
            // the nearest sample hardly shifts the result. The 0.2 % allowed below is far less
            // than a semitone, about 6 %.
            std::vector<float> out(static_cast<size_t>(outputRate * 2.0));
            tone.render(out.data(), out.size(), outputRate);
            EXPECT_NEAR(measuredFrequency(out, outputRate), c.hertz, c.hertz * 0.002);
        }
    }
}

} // namespace
