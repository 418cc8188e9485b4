// AudioTapTest.cpp — the recording of the mixed output: formats by extension, samples
// written in order through the ring, files that cannot be made.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <numeric>
#include <vector>

#include "app/AudioTap.h"
#include "support/TempDirectory.h"

namespace {
// A file that cannot be opened comes back as an empty vector, so it shows in the caller's size
// check. Hand in a zeroed info, because libsndfile reads its format field before it fills the
// rest.
std::vector<float> readSamples(const std::filesystem::path& path, SF_INFO& info) {
    SNDFILE* file = sf_open(path.string().c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    // A frame holds one sample per channel, so the buffer needs frames times channels, while
    // sf_readf_float counts in frames.
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}
} // namespace

TEST(AudioTap, TheExtensionChoosesTheFileType) {
    struct Case {
        const char* path;
        int major; // 0: not recorded
    };
    const Case cases[] = {
        {"take.wav", SF_FORMAT_WAV},
        {"take.WAV", SF_FORMAT_WAV},
        {"a/b.flac", SF_FORMAT_FLAC},
        {"x.aiff", SF_FORMAT_AIFF},
        {"x.aif", SF_FORMAT_AIFF},
        {"x.ogg", SF_FORMAT_OGG},
        {"x.mp3", 0},
        {"wav", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The mask drops the sample encoding and leaves the container type; a refused path gives
        // 0, which stays 0 under it.
        EXPECT_EQ(AudioTap::formatFor(c.path) & SF_FORMAT_TYPEMASK, c.major);
    }
}

TEST(AudioTap, RecordsEverySamplePushedInOrder) {
    TempDirectory dir;
    for (const char* name : {"take.wav", "take.flac", "take.aiff"}) {
        SCOPED_TRACE(name);
        const auto path = dir.path / name;
        std::vector<float> pushed(30000);
        // The ramp runs from -100/128 to 99/128, inside full scale so that nothing clips. Each
        // push of 1000 holds five whole repeats of 200, so a lost block shows in the count, not in
        // the values.
        for (size_t i = 0; i < pushed.size(); ++i)
            pushed[i] = static_cast<float>(static_cast<int>(i % 200) - 100) / 128.0f;
        {
            // The tap lives in its own block, so it is destroyed before readSamples opens the same
            // path.
            auto tap = AudioTap::open(path.string(), 48000);
            ASSERT_NE(tap, nullptr);
            for (size_t at = 0; at < pushed.size(); at += 1000) tap->push(pushed.data() + at, 1000);
            EXPECT_EQ(tap->dropped(), 0u);
        }
        SF_INFO info{};
        const std::vector<float> recorded = readSamples(path, info);
        EXPECT_EQ(info.samplerate, 48000);
        EXPECT_EQ(info.channels, 1);
        // This has to stop the test, since the loop below indexes recorded up to the pushed size.
        ASSERT_EQ(recorded.size(), pushed.size());
        for (size_t i = 0; i < pushed.size(); ++i)
            ASSERT_NEAR(recorded[i], pushed[i], 1e-5) << "sample " << i; // 24-bit FLAC rounds
    }
}

TEST(AudioTap, APathThatCannotBeWrittenRecordsNothing) {
    TempDirectory dir;
    EXPECT_EQ(AudioTap::open((dir.path / "missing" / "take.wav").string(), 48000), nullptr);
    EXPECT_EQ(AudioTap::open((dir.path / "take.mp3").string(), 48000), nullptr);
    // Neither refusal may leave anything behind: no empty take.mp3, and no "missing" directory
    // made on the way.
    EXPECT_TRUE(dir.names().empty());
}
