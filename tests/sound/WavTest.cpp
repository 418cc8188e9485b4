// WavTest.cpp — the WAV file layout byte by byte and the conversion of samples to
// 16-bit PCM at a full scale of ±32000.
#include "sound/Wav.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

uint32_t read32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

TEST(Wav, SamplesScaleTo32000AndTruncateTowardsZero) {
    struct Case {
        float sample;
        int16_t pcm;
    };
    const Case cases[] = {
        {0.0f, 0},
        {1.0f, 32000},
        {7.5f, 32000},
        {std::numeric_limits<float>::infinity(), 32000},
        {0.99999994f, 31999}, // just below 1: truncated, not rounded up
        {0.5f, 16000},
        {0.49609375f, 15875},
        {-0.125f, -4000},
        {0.00003f, 0},  // 0.96
        {-0.00003f, 0}, // −0.96 truncates towards zero
        {-0.99999994f, -31999},
        {-1.0f, -32000},
        {-3.0f, -32000},
        {-std::numeric_limits<float>::infinity(), -32000},
        {std::numeric_limits<float>::quiet_NaN(), -32000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        EXPECT_EQ(wavSample(c.sample), c.pcm);
    }
}

TEST(Wav, LayoutIsAMonoSixteenBitRiffWave) {
    const float samples[] = {0.5f, -1.0f, 0.0f};
    const std::vector<uint8_t> expected = {
        'R',  'I',  'F',  'F',  42,   0,    0,   0,                // 2 × 3 + 36
        'W',  'A',  'V',  'E',  'f',  'm',  't', ' ', 16, 0, 0, 0, // format chunk of 16 bytes
        1,    0,    1,    0,                                       // PCM, one channel
        0x80, 0xBB, 0,    0,                                       // 48000 samples per second
        0x00, 0x77, 0x01, 0,                                       // 96000 bytes per second
        2,    0,    16,   0,                                       // 2-byte frames of 16 bits
        'd',  'a',  't',  'a',  6,    0,    0,   0,                // 2 × 3 bytes of samples
        0x80, 0x3E, 0x00, 0x83, 0x00, 0x00,                        // 16000, −32000, 0
    };
    EXPECT_EQ(makeWAV(samples, 48000), expected);
}

TEST(Wav, TwelveSecondsAt48kHzMakeTheRecordingSize) {
    const std::vector<float> samples(576000, 0.25f);
    const std::vector<uint8_t> file = makeWAV(samples, 48000);
    ASSERT_EQ(file.size(), 1152044u);
    EXPECT_EQ(read32(file, 4), 1152036u);
    EXPECT_EQ(read32(file, 40), 1152000u);
    EXPECT_EQ(file[44], 0x40); // 8000
    EXPECT_EQ(file[45], 0x1F);
}

TEST(Wav, OtherRatesSetBothRateFields) {
    const std::vector<uint8_t> file = makeWAV({}, 44100);
    ASSERT_EQ(file.size(), 44u);
    EXPECT_EQ(read32(file, 4), 36u);
    EXPECT_EQ(read32(file, 24), 44100u);
    EXPECT_EQ(read32(file, 28), 88200u);
    EXPECT_EQ(read32(file, 40), 0u);
}

} // namespace
