// SoundPlayerTest.cpp — the audio output on SDL's disk driver (which writes the device's
// samples to a file, paced like a real device), the alert tone and the render log.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "app/SoundPlayer.h"
#include "sound/FTSound.h"
#include "support/TempDirectory.h"
#include "support/WholeFile.h"

namespace {
std::vector<float> floatsIn(const std::filesystem::path& path) {
    const std::string bytes = wholeFile(path);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

double rmsOf(const std::vector<float>& s, size_t from, size_t to) {
    return rootMeanSquare(s.data() + from, to - from);
}

// Reads a number that covers the whole text and has a decimal point or an exponent.
bool isShortestNumber(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() &&
           text.find_first_of(".e") != std::string::npos;
}

// "audio <uptime> frames=<frames> rms=<level> bufs=1"
bool isLogLine(const std::string& line, size_t frames) {
    std::istringstream words(line);
    std::string audio, uptime, framesWord, rms, bufs, extra;
    words >> audio >> uptime >> framesWord >> rms >> bufs;
    return audio == "audio" && isShortestNumber(uptime) &&
           framesWord == "frames=" + std::to_string(frames) && rms.rfind("rms=", 0) == 0 &&
           isShortestNumber(rms.substr(4)) && bufs == "bufs=1" && !(words >> extra);
}

// A device on SDL's disk driver writing into the test's directory, for the life of the
// fixture, and the player's aids.
struct SoundPlayerTest : ::testing::Test {
    TempDirectory dir;
    std::filesystem::path deviceFile = dir.path / "device.raw";
    FTSound sound;
    std::atomic<bool> alert{false};
    SoundPlayer::Options options;

    SoundPlayerTest() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", deviceFile.string().c_str(), 1);
    }
    ~SoundPlayerTest() override {
        for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"}) unsetenv(name);
    }

    void playFor(std::chrono::milliseconds time) {
        SoundPlayer player(sound, alert, options);
        ASSERT_TRUE(player.playing());
        EXPECT_EQ(player.sampleRate(), SoundPlayer::preferredRate);
        std::this_thread::sleep_for(time);
    }

    void playATone() {
        sound.setRate(0, 0x10000);
        sound.setVolume(7);
        sound.setPlaying(true);
    }
};
} // namespace

TEST(AudioLog, LineGivesTimeFramesLevelAndBuffersInTheirShortestDigits) {
    EXPECT_EQ(audioLogLine(1234.5, 1024, 0.0f, 1), "audio 1234.5 frames=1024 rms=0.0 bufs=1\n");
    EXPECT_EQ(audioLogLine(40.0, 512, 0.25f, 1), "audio 40.0 frames=512 rms=0.25 bufs=1\n");
    EXPECT_EQ(audioLogLine(0.1, 480, 0.1f, 1), "audio 0.1 frames=480 rms=0.1 bufs=1\n")
        << "the level is a 32-bit float: 0.1, not 0.10000000149011612";
}

TEST(AudioLog, RootMeanSquareOfABuffer) {
    const float samples[] = {0.5f, -0.5f, 0.5f, -0.5f};
    EXPECT_FLOAT_EQ(rootMeanSquare(samples, 4), 0.5f);
    const float ramp[] = {3.0f, 4.0f};
    EXPECT_FLOAT_EQ(rootMeanSquare(ramp, 2), std::sqrt(12.5f));
    EXPECT_EQ(rootMeanSquare(nullptr, 0), 0.0f) << "an empty buffer divides by 1, not 0";
}

TEST(AlertTone, SoundsOnceForAMomentOverWhatIsPlaying) {
    AlertTone tone;
    std::vector<float> out(48000, 0.125f);
    tone.start(48000);
    tone.mixInto(out.data(), 1000);
    tone.mixInto(out.data() + 1000, out.size() - 1000);
    const size_t length = static_cast<size_t>(AlertTone::seconds * 48000);
    std::vector<float> tone0(out.begin(), out.begin() + static_cast<long>(length));
    for (float& s : tone0) s -= 0.125f;
    EXPECT_GT(rootMeanSquare(tone0.data(), length / 2), 0.1f) << "heard over the music";
    for (size_t i = length; i < out.size(); ++i) ASSERT_EQ(out[i], 0.125f) << "and then gone";
}

TEST_F(SoundPlayerTest, TheDeviceReceivesTheSynthesizer) {
    playATone();
    playFor(std::chrono::milliseconds(300));
    const std::vector<float> samples = floatsIn(deviceFile);
    ASSERT_GE(samples.size(), 4096u);
    EXPECT_GT(rmsOf(samples, 0, samples.size()), 0.05);
}

TEST_F(SoundPlayerTest, ABeepIsMixedIntoTheOutput) {
    alert = true; // the synthesizer is silent: all that sounds is the alert
    playFor(std::chrono::milliseconds(400));
    const std::vector<float> samples = floatsIn(deviceFile);
    const size_t length = static_cast<size_t>(AlertTone::seconds * 48000);
    // The disk driver may write silence before the first callback runs (on a busy
    // machine), so the tone is measured from its first sound.
    const size_t start = static_cast<size_t>(
        std::find_if(samples.begin(), samples.end(), [](float x) { return x != 0.0f; }) -
        samples.begin());
    ASSERT_GE(samples.size(), start + length + 2048);
    EXPECT_GT(rmsOf(samples, start, start + length / 2), 0.1);
    EXPECT_EQ(rmsOf(samples, start + length, samples.size()), 0.0);
    EXPECT_FALSE(alert.load()) << "taken by the audio thread";
}

TEST_F(SoundPlayerTest, TheTapRecordsWhatTheDevicePlayed) {
    const auto tapFile = dir.path / "tap.wav";
    options.tap = tapFile.string();
    playATone();
    playFor(std::chrono::milliseconds(300));
    const std::vector<float> played = floatsIn(deviceFile);
    SF_INFO info{};
    SNDFILE* file = sf_open(tapFile.string().c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> recorded(static_cast<size_t>(info.frames));
    sf_readf_float(file, recorded.data(), info.frames);
    sf_close(file);
    EXPECT_EQ(info.samplerate, 48000);
    // The device plays silence while it waits to be started, and may be closed between
    // making a buffer and writing it: the recording is the device's output after whole
    // buffers of that silence, give or take the last buffer.
    ASSERT_GE(played.size(), 8192u);
    const auto matchesAt = [&](size_t offset) {
        const size_t n = std::min(recorded.size(), played.size() - offset);
        return n + 1024 >= recorded.size() &&
               std::equal(recorded.begin(), recorded.begin() + static_cast<long>(n),
                          played.begin() + static_cast<long>(offset));
    };
    bool matched = false;
    for (size_t offset = 0; offset <= 4096 && !matched; offset += 1024) matched = matchesAt(offset);
    EXPECT_TRUE(matched) << recorded.size() << " samples recorded, " << played.size() << " played";
}

TEST_F(SoundPlayerTest, ATapThatCannotBeOpenedLeavesTheSoundPlaying) {
    options.tap = (dir.path / "missing" / "tap.wav").string();
    playATone();
    playFor(std::chrono::milliseconds(200));
    EXPECT_GT(rmsOf(floatsIn(deviceFile), 0, 2048), 0.05);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "missing"));
}

TEST_F(SoundPlayerTest, TheRenderLogHasOneLinePerBuffer) {
    options.log = true;
    ::testing::internal::CaptureStderr();
    playATone();
    playFor(std::chrono::milliseconds(200));
    std::istringstream lines(::testing::internal::GetCapturedStderr());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("CRITICAL:", 0) == 0) continue; // the disk driver's own warning
        SCOPED_TRACE(line);
        EXPECT_TRUE(isLogLine(line, 1024));
        ++count;
    }
    EXPECT_GE(count, 3);
}

TEST_F(SoundPlayerTest, WithoutADeviceItSaysSoAndStaysSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ::testing::internal::CaptureStderr();
    {
        SoundPlayer player(sound, alert, options);
        EXPECT_FALSE(player.playing());
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("audio engine: ", 0), 0u);
}
