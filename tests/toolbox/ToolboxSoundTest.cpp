// ToolboxSoundTest.cpp — the toolbox's sound driver: duration counted once per tick,
// the stop at zero, soundIOResult, and the speaker volume shared with the host.
#include "toolbox/Toolbox.h"

#include <gtest/gtest.h>

#include <memory>

#include "headless/ScriptedGame.h"
#include "sound/FTSound.h"
#include "support/Hosts.h"
#include "toolbox/TickClock.h"

namespace {

class ToolboxSoundTest : public ::testing::Test {
protected:
    ScriptedToolbox<ManualClockHost> machine;
    // host, tb and sound all point into machine, so machine has to be declared before them:
    // members are initialised in order of declaration.
    ManualClockHost* host = machine.host.get();
    Toolbox& tb = machine.tb;
    FTSound& sound = tb.sound();
    // Ticks since the start of the test. The clock is set from this total and not stepped, so
    // repeated calls to runTicks gather no rounding error.
    int64_t elapsed = 0;

    void SetUp() override { host->setSoundVolume(3); }

    // Moves the clock to the middle of the tick n ticks on and services every pass.
    void runTicks(int64_t n) {
        elapsed += n;
        // Half a tick from either boundary, floating-point rounding cannot move the reading into a
        // neighbouring tick. The single service() then catches up on all n passes.
        host->clock = TickClock::middleOf(elapsed);
        tb.service();
    }
};

TEST_F(ToolboxSoundTest, DriverDoesNothingUntilStarted) {
    sound.setDuration(5);
    sound.setPlaying(true);
    // Without startSound no driver hook is in place, so ten passes leave both the duration and the
    // playing flag as they were set.
    runTicks(10);
    EXPECT_EQ(sound.duration(), 5);
    EXPECT_TRUE(sound.playing());
}

TEST_F(ToolboxSoundTest, DriverCountsTheDurationDownOncePerTick) {
    sound.setDuration(3);
    tb.startSound();
    EXPECT_TRUE(sound.playing());
    const int64_t expected[] = {2, 1, 0};
    for (int64_t duration : expected) {
        runTicks(1);
        SCOPED_TRACE(duration);
        EXPECT_EQ(sound.duration(), duration);
        // The pass that brings the duration to 0 also clears the playing flag; there is no extra
        // tick of sound at 0.
        EXPECT_EQ(sound.playing(), duration > 0);
        EXPECT_EQ(tb.soundVBL.vblCount, 1); // keeps running every tick
    }
    // Further passes must not take the duration below 0.
    runTicks(5);
    EXPECT_EQ(sound.duration(), 0);
    EXPECT_FALSE(sound.playing());
}

TEST_F(ToolboxSoundTest, SoundStopsAtTheFirstRunThatFindsNothingLeft) {
    struct Case {
        int64_t duration;
        int64_t ticksPlaying;
    };
    // A duration of n lasts n - 1 whole passes and stops on the next: 60 still plays after 59
    // passes and ends on the 60th. Durations 1, 0 and -4 all stop on the first pass, and the
    // negative one is set to 0.
    const Case cases[] = {{1, 0}, {0, 0}, {-4, 0}, {2, 1}, {60, 59}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        sound.setDuration(c.duration);
        tb.startSound();
        EXPECT_TRUE(sound.playing()); // even with nothing left, until the driver runs
        runTicks(c.ticksPlaying);
        EXPECT_TRUE(sound.playing());
        runTicks(1);
        EXPECT_FALSE(sound.playing());
        EXPECT_EQ(sound.duration(), 0);
    }
}

TEST_F(ToolboxSoundTest, StoppedSoundKeepsItsDuration) {
    tb.startSound();
    // The hook stays installed after this, but it counts down only while the sound is playing.
    sound.setPlaying(false);
    sound.setDuration(5);
    runTicks(3);
    EXPECT_EQ(sound.duration(), 5);
}

TEST_F(ToolboxSoundTest, RaisingTheCountAfterARunSlowsTheDriver) {
    sound.setDuration(10);
    tb.startSound();
    runTicks(1);
    ASSERT_EQ(sound.duration(), 9);
    // The driver re-armed itself with 1 during its run. Overwriting that with 3 puts its next run
    // three passes away, so the duration holds at 9 for two passes and drops to 8 on the third.
    tb.soundVBL.vblCount = 3;
    runTicks(2);
    EXPECT_EQ(sound.duration(), 9);
    runTicks(1);
    EXPECT_EQ(sound.duration(), 8);
}

TEST_F(ToolboxSoundTest, StartSoundReplacesAnotherHook) {
    int64_t hookRuns = 0;
    // startSound must put its own callback over this one. If it did not, hookRuns would rise and
    // the duration of 2 would never be counted down.
    tb.soundVBL.vblAddr = [&hookRuns] { ++hookRuns; };
    sound.setDuration(2);
    tb.startSound();
    runTicks(2);
    EXPECT_EQ(hookRuns, 0);
    EXPECT_FALSE(sound.playing());
}

TEST_F(ToolboxSoundTest, SoundIOResultSaysWhetherSoundIsStillPlaying) {
    struct Case {
        int64_t duration;
        bool playing;
        int64_t result;
        bool playingAfter;
    };
    // The result is 1 only when the sound is playing and has duration left. The call may clear the
    // playing flag but never alters the duration.
    const Case cases[] = {
        {0, true, 0, false}, // nothing left: the call itself stops the sound
        {5, true, 1, true},
        {5, false, 0, false},
        {0, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.duration << (c.playing ? " playing" : " stopped"));
        sound.setDuration(c.duration);
        sound.setPlaying(c.playing);
        EXPECT_EQ(tb.soundIOResult(), c.result);
        EXPECT_EQ(sound.playing(), c.playingAfter);
        EXPECT_EQ(sound.duration(), c.duration);
    }
}

TEST_F(ToolboxSoundTest, SetSoundVolReachesTheHostAndTheGain) {
    // One call has to update both the host's volume and the synthesizer's copy, since the gain is
    // taken from the copy.
    tb.setSoundVol(5);
    EXPECT_EQ(host->soundVolume(), 5);
    EXPECT_EQ(sound.volume(), 5);

    // Voice 0 on the top of the square, the other three silent: 0.248… of full scale,
    // times the gain 5/14.
    sound.setWave(0, FTSound::Wave::bonk);
    sound.setPlaying(true);
    float sample = 0.0f;
    sound.render(&sample, 1, 48000.0);
    // With volume 5 this comes to about 0.0886.
    EXPECT_FLOAT_EQ(sample, 0.248046875f * 5.0f / 14.0f);
}

TEST_F(ToolboxSoundTest, GetSoundVolRefreshesTheSynthesizersCopy) {
    // SetUp gave the host volume 3, yet the synthesizer still holds 0: a change on the host's side
    // reaches it only when the toolbox reads or sets the volume.
    EXPECT_EQ(sound.volume(), 0);
    host->setSoundVolume(6);
    EXPECT_EQ(tb.getSoundVol(), 6);
    EXPECT_EQ(sound.volume(), 6);
    EXPECT_EQ(host->soundVolume(), 6);
}

} // namespace
