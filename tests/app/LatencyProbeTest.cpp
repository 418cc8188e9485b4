// LatencyProbeTest.cpp — what the latency log writes: the watched pixels and the start of
// a boom, and the lines themselves.
#include <gtest/gtest.h>

#include <sstream>

#include "app/LatencyProbe.h"
#include "sound/FTSound.h"
#include "support/TempDirectory.h"
#include "support/WholeFile.h"

TEST(LatencyProbe, TheWatchedPixelsAreHexRowAfterRowFourPixelsADigit) {
    Screen::Bits bits{};
    screenbits::set(bits, screenbits::index(10, 20));
    screenbits::set(bits, screenbits::index(13, 21));
    screenbits::set(bits, screenbits::index(14, 21));
    struct Case {
        Rect watch;
        std::string hex;
    };
    const Case cases[] = {
        {Rect(10, 20, 14, 22), "81"},  // 1000, 0001
        {Rect(10, 20, 16, 22), "806"}, // 1000 0000 0110: rows run on without a break
        {Rect(10, 20, 15, 21), "80"},  // five pixels, the last digit padded with white
        {Rect(0, 0, 4, 1), "0"},       {Rect(10, 20, 10, 22), ""}, // empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(LatencyProbe::watchedPixels(bits, c.watch), c.hex);
    }
}

TEST(LatencyProbe, ABoomStartsWhenTheNoiseRateRisesOrNoiseBegins) {
    struct Case {
        int64_t last;
        bool noise;
        int64_t rate;
        bool started;
    };
    const Case cases[] = {
        {0, true, 90000, true},      // noise after silence
        {40000, true, 90000, true},  // a new boom over a fading one
        {90000, true, 90000, false}, // the same step
        {90000, true, 60000, false}, // falling: the boom goes on
        {0, false, 0, false},        // no noise
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.last) + " -> " + std::to_string(c.rate));
        EXPECT_EQ(LatencyProbe::boomStarted(c.last, c.noise, c.rate), c.started);
    }
}

TEST(LatencyProbe, LogsTheBoomOnTheGameThreadAndItsFirstBufferOnTheAudioThread) {
    TempDirectory dir;
    const auto path = dir.path / "latency.log";
    FTSound sound;
    {
        LatencyProbe probe(std::fopen(path.string().c_str(), "w"), Rect(0, 0, 4, 1));
        probe.watchBoom(sound);
        probe.rendering(sound);
        probe.rendered(); // silence: nothing
        sound.setWave(0, FTSound::Wave::noise);
        sound.setRate(0, 90000);
        probe.watchBoom(sound);
        probe.watchBoom(sound); // the same boom, seen again
        probe.rendering(sound);
        probe.rendered();
        probe.rendering(sound);
        probe.rendered();
        probe.presented(Screen::Bits{});
        probe.audioBuffer(1024, 48000);
    }
    std::vector<std::string> kinds;
    std::istringstream lines(wholeFile(path));
    for (std::string line; std::getline(lines, line);)
        kinds.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(kinds, (std::vector<std::string>{"boom", "boomout", "frame", "audio-buffer"}));
    EXPECT_NE(wholeFile(path).find(" 1024 48000\n"), std::string::npos);
}
