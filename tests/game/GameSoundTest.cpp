// GameSoundTest.cpp — the game's sound tasks, tunes and switches, run through the
// toolbox's real task queue on a headless machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <span>
#include <vector>

#include "game/Game.h"
#include "game/Music.h"
#include "game/NoteRates.h"
#include "headless/ScriptedGame.h"
#include "sound/FTSound.h"
#include "sound/Wav.h"

namespace {

// A stretch of ticks during which a voice held one rate.
struct Segment {
    // The pitch as sound().rate() reports it. A rate of 0 is a silent voice.
    int64_t rate;
    // A whole number of ticks. In the last segment of a measured run it may be cut short by the
    // end of the run.
    int64_t ticks;
    bool operator==(const Segment&) const = default;
};

// GoogleTest prints failed comparisons through this operator. The stream goes back to decimal
// before the ticks, so {0x40000, 30} reads as written in the tests and the stream isn't left in
// hex.
std::ostream& operator<<(std::ostream& os, const Segment& s) {
    return os << "{0x" << std::hex << s.rate << std::dec << ", " << s.ticks << "}";
}

constexpr int64_t sirenHigh = 0x40000;
constexpr int64_t sirenLow = 0x30000;

// Tunes are written as indexes into the artwork's rate table, so the tests name notes the same
// way. The lookup has no bounds check, so n must be a valid index.
int64_t note(int64_t n) { return Artwork::noteRate[static_cast<size_t>(n)]; }

// A headless machine with the game's sound installed (the scripted host's volume is 7).
struct SoundWorld : ScriptedGame<> {
    // Building the world installs the sound tasks, so each SoundWorld starts with fresh counters
    // and silent voices. Tests that loop over cases make a new one wherever leftover sequence
    // positions would upset the next case.
    SoundWorld() { game.InitSound(); }

    FTSound& sound() { return tb.sound(); }

    void runTicks(int64_t n) {
        for (int64_t i = 0; i < n; ++i) tb.waitForNextTick();
    }

    // The rate of a voice after each of the next n ticks, merged into segments.
    std::vector<Segment> segments(int64_t voice, int64_t n) {
        // The rate is read after each tick, so rates 0, 0, 5 become {0, 2}, {5, 1}. Neighbouring
        // stretches with the same rate merge into one, so a repeated note would not show as two
        // segments.
        std::vector<Segment> out;
        for (int64_t i = 0; i < n; ++i) {
            runTicks(1);
            const int64_t r = sound().rate(voice);
            // A new segment opens with 0 ticks because the line below counts the current tick for
            // both new and continued segments.
            if (out.empty() || out.back().rate != r) out.push_back(Segment{r, 0});
            out.back().ticks += 1;
        }
        return out;
    }

    std::array<int64_t, 4> rates() {
        return {sound().rate(0), sound().rate(1), sound().rate(2), sound().rate(3)};
    }

    // Gives the game its 24 pictures, so that the saucer (entry 19) can be told apart.
    void addImages() {
        // Each entry gets its own Image object, so no two entries share a pointer.
        for (int i = 0; i < 24; ++i) game.gImage.push_back(std::make_shared<Image>());
    }
};

// Gives the exact length to run for an expected list, so that its last segment is neither cut
// short nor followed by an extra one.
int64_t totalTicks(const std::vector<Segment>& segments) {
    int64_t n = 0;
    for (const Segment& s : segments) n += s.ticks;
    return n;
}

class GameSoundTest : public ::testing::Test, protected SoundWorld {};

TEST_F(GameSoundTest, InitSoundTakesTheHostVolumeAndInstallsTheTasksInOrder) {
    EXPECT_EQ(game.gVolume, 7);
    EXPECT_EQ(game.gOldVolume, 7);
    EXPECT_EQ(sound().volume(), 7);
    // Comparing addresses checks both that these five tasks are queued and that they stand in this
    // order.
    const std::vector<VBLTask*> expected = {&game.gSirenVBL, &game.gPlaneVBL, &game.gBombVBL,
                                            &game.gBoomVBL, &game.gTuneVBL};
    EXPECT_EQ(tb.vblQueue(), expected);
    EXPECT_EQ(sound().duration(), 0);
    EXPECT_FALSE(sound().playing());
}

TEST_F(GameSoundTest, NoiseTableIsTheQuickSequenceFromItsStartingSeed) {
    struct Case {
        size_t index;
        uint8_t value;
    };
    // The values can be traced by hand: a step is seed * 997 + 2897 in 16 bits, and the table
    // holds the low byte. From 20457 the first step gives 16830, whose low byte is 190; the second
    // gives 5191, low byte 71. The last seed, 27369, has the low byte 233 found at index 255.
    const Case cases[] = {{0, 190}, {1, 71},   {2, 212},  {3, 245},   {4, 122},
                          {7, 65},  {252, 66}, {253, 91}, {254, 184}, {255, 233}};
    const WaveTable noise = sound().noise();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(noise[c.index], c.value);
    }
    EXPECT_EQ(game.fastSeed, 27369); // 256 steps from 20457
}

TEST_F(GameSoundTest, BoomRatesFallQuicklyThenSlowly) {
    struct Case {
        size_t step;
        int64_t rate;
    };
    // The sounding rates listed are 65536 divided by a growing number, rounded down. Up to step 30
    // that number is 2 * step + 8 (step 1: 65536 / 10 = 6553; step 30: 65536 / 68 = 963), and from
    // step 31 it is step + 38 (step 139: 65536 / 177 = 370). Step 0 is silence.
    const Case cases[] = {{0, 0}, {1, 6553}, {2, 5461}, {30, 963}, {31, 949}, {139, 370}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(game.gBoomRate[c.step], c.rate);
    }
}

// Silent and sounding segments of equal length, high and low in turn, one tick shorter
// per sounding segment down to 6.
TEST_F(GameSoundTest, SirenAlternatesSilenceAndTwoTonesShorteningToSixTicks) {
    runTicks(1); // idling before the wave readies the high tone
    game.gWaveOn = 1;
    // The pairs from 30 down to 7 ticks take 2 * (30 + ... + 7) = 888 ticks. The remaining 112
    // cover many 6-tick segments, which shows that the shortening stops there.
    const std::vector<Segment> got = segments(1, 1000);
    struct Case {
        size_t index;
        Segment segment;
    };
    // Pair k sits at indexes 2k (silence) and 2k + 1 (tone) and lasts 30 - k ticks, but at least
    // 6. Even k is high and odd k is low: index 47 is k = 23, hence the low tone for 7 ticks.
    const Case cases[] = {
        {0, {0, 30}}, {1, {sirenHigh, 30}}, {2, {0, 29}}, {3, {sirenLow, 29}},
        {4, {0, 28}}, {5, {sirenHigh, 28}}, {46, {0, 7}}, {47, {sirenLow, 7}},
        {48, {0, 6}}, {49, {sirenHigh, 6}}, {50, {0, 6}}, {51, {sirenLow, 6}},
        {60, {0, 6}}, {61, {sirenHigh, 6}},
    };
    // This has to be an ASSERT: with fewer segments the loop below would index past the end of the
    // vector.
    ASSERT_GT(got.size(), 61u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(got[c.index], c.segment);
    }
}

TEST_F(GameSoundTest, SirenAtVolumeZeroKeepsItsRhythmButNeverSounds) {
    game.gVolume = 0;
    game.gWaveOn = 1;
    // A rate nobody else would set, so the zeros below prove that the siren task itself silences
    // the voice rather than just leaving it alone.
    sound().setRate(1, 12345);
    EXPECT_EQ(segments(1, 200), (std::vector<Segment>{{0, 200}}));
    EXPECT_LT(game.gSirenPeriod, 30); // it went on counting down
}

TEST_F(GameSoundTest, SirenBetweenWavesLeavesVoiceOneAloneAndRearmsAtTheTop) {
    game.gWaveOn = 1;
    runTicks(100);
    const int64_t sirenOn = game.gSirenOn;
    game.gWaveOn = 0;
    sound().setRate(1, note(44)); // a tune's voice 1
    // Longer than the longest segment of 30 ticks, so a siren that was still running would reach a
    // change of segment within this time.
    runTicks(40);
    EXPECT_EQ(sound().rate(1), note(44));
    EXPECT_EQ(game.gSirenPeriod, 30);
    EXPECT_EQ(game.gSirenHigh, 1);
    EXPECT_EQ(game.gSirenOn, sirenOn); // a wave may open with either kind of segment
}

TEST_F(GameSoundTest, DroneAndWhineFollowTheirSequencesRoundAndRound) {
    struct Case {
        const char* name;
        bool saucer;
        int64_t voice;
        FTSound::Wave wave;
        std::vector<Segment> expected;
    };
    // Each list is one full round plus its first two segments again, which proves the wrap back to
    // the start. The drone's round is 4 + 2 + 2 + 2 = 10 ticks and the bombs' is 8. The saucer
    // plays the plane's rhythm with every rate 0x10000 higher.
    const std::vector<Case> cases = {
        {"plane",
         false,
         2,
         FTSound::Wave::plane,
         {{0x70000, 4}, {0x73000, 2}, {0x76000, 2}, {0x79000, 2}, {0x70000, 4}, {0x73000, 2}}},
        {"saucer",
         true,
         2,
         FTSound::Wave::plane,
         {{0x80000, 4}, {0x83000, 2}, {0x86000, 2}, {0x89000, 2}, {0x80000, 4}, {0x83000, 2}}},
        {"bombs",
         false,
         3,
         FTSound::Wave::triangle,
         {{0x120000, 2},
          {0x124000, 2},
          {0x128000, 2},
          {0x132000, 2},
          {0x120000, 2},
          {0x124000, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundWorld sw;
        // The images must be in place before gImage is indexed below.
        sw.addImages();
        sw.game.gWaveOn = 1;
        if (c.voice == 2) {
            sw.game.gPlaneV = 600;
            // Entry 18 stands for an ordinary plane; only the change to entry 19 separates the
            // first two cases.
            sw.game.gPlaneImage = sw.game.gImage[c.saucer ? 19 : 18];
        } else {
            sw.game.gBombs = 2;
        }
        EXPECT_EQ(sw.segments(c.voice, totalTicks(c.expected)), c.expected);
        EXPECT_EQ(sw.sound().wave(c.voice), c.wave);
    }
}

TEST_F(GameSoundTest, DroneStopsWithThePlaneAndResumesWhereItLeftOff) {
    game.gWaveOn = 1;
    // A negative speed must drone just as a positive one does; only zero stops it.
    game.gPlaneV = -600;
    runTicks(6); // the first pair, then into the second
    game.gPlaneV = 0;
    runTicks(3);
    EXPECT_EQ(sound().rate(2), 0);
    // Two segments have been played and the position is 4, so it moves by two for each segment. It
    // must not be reset while the plane is away, or the resumed drone would start again at 0x70000
    // instead of 0x76000.
    EXPECT_EQ(game.gPlaneSeq, 4);
    game.gPlaneV = 600;
    EXPECT_EQ(segments(2, 3), (std::vector<Segment>{{0x76000, 2}, {0x79000, 1}}));
}

TEST_F(GameSoundTest, DroneIsNotWrittenOutsideAWave) {
    game.gPlaneV = 600;
    sound().setRate(2, note(40));
    // More than one full round of 10 ticks. Both the rate and the wave must stay as they were,
    // since a tune may own the voice between waves.
    runTicks(12);
    EXPECT_EQ(sound().rate(2), note(40));
    EXPECT_EQ(sound().wave(2), FTSound::Wave::triangle);
}

// A boom plays one step every two ticks, from 6553 down to 370, and then falls silent.
TEST_F(GameSoundTest, BoomStepsThroughItsRatesAndEndsAfterStep139) {
    game.gWaveOn = 1;
    game.gBoom = 1;
    // A placeholder for tick 0, so that byTick[t] is the rate after tick t.
    std::vector<int64_t> byTick = {0};
    for (int t = 1; t <= 282; ++t) {
        runTicks(1);
        byTick.push_back(sound().rate(0));
    }
    EXPECT_EQ(sound().wave(0), FTSound::Wave::noise);
    struct Case {
        int tick;
        int64_t rate;
    };
    // Step n sounds on ticks 2n - 1 and 2n: step 30 on 59 and 60, step 139 on 277 and 278. Tick
    // 279 is the first silent one.
    const Case cases[] = {{1, 6553},  {2, 6553},  {3, 5461}, {59, 963}, {61, 949},
                          {277, 370}, {278, 370}, {279, 0},  {282, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        EXPECT_EQ(byTick[static_cast<size_t>(c.tick)], c.rate);
    }
    EXPECT_EQ(game.gBoom, 0);
}

TEST_F(GameSoundTest, BoomFreezesWhileTheClockStands) {
    game.gWaveOn = 1;
    game.gBoom = 5;
    game.gClockRunning = 0;
    runTicks(40);
    EXPECT_EQ(game.gBoom, 5);
    // Freezing holds the current step's rate; it does not silence the voice.
    EXPECT_EQ(sound().rate(0), game.gBoomRate[5]);
    game.gClockRunning = 1;
    // At two ticks a step, four ticks move the boom from 5 to 7.
    runTicks(4);
    EXPECT_EQ(game.gBoom, 7);
}

TEST_F(GameSoundTest, BonkSoundsForItsTicksThenGivesWayToSilenceOrTheBoom) {
    struct Case {
        const char* name;
        int64_t boom;
        std::vector<Segment> expected;
    };
    // The bonk lasts six ticks: one is run before measuring starts, so five remain in the list.
    // The boom waits meanwhile, so afterwards step 40 still gets its two ticks at 65536 / 78
    // before step 41 follows at 65536 / 79.
    const std::vector<Case> cases = {
        {"alone", 0, {{530495, 5}, {0, 4}}},
        {"in a boom", 40, {{530495, 5}, {65536 / 78, 2}, {65536 / 79, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundWorld sw;
        sw.game.gWaveOn = 1;
        sw.game.gBoom = c.boom;
        sw.game.gBonk = 6;
        sw.runTicks(1);
        EXPECT_EQ(sw.sound().wave(0), FTSound::Wave::bonk);
        // The request is taken up and cleared on the first tick, although the sound goes on for
        // five more.
        EXPECT_EQ(sw.game.gBonk, 0);
        EXPECT_EQ(sw.segments(0, totalTicks(c.expected)), c.expected);
    }
}

TEST_F(GameSoundTest, NoTaskSoundsAtVolumeZero) {
    game.gVolume = 0;
    game.gWaveOn = 1;
    game.gPlaneV = 600;
    game.gBombs = 1;
    game.gBoom = 1;
    // Outlasts the whole boom of 278 ticks, so its end is covered too.
    for (int t = 0; t < 300; ++t) {
        runTicks(1);
        // ASSERT stops at the first bad tick instead of reporting up to 300 failures.
        ASSERT_EQ(rates(), (std::array<int64_t, 4>{0, 0, 0, 0})) << "tick " << t;
    }
    // Tried once the boom is over, because a bonk uses the same voice 0.
    game.gBonk = 6;
    runTicks(1);
    EXPECT_EQ(sound().rate(0), 0);
}

// An explosion restarts the boom unless it began only a few steps ago; the quick
// sequence's next value picks how few (5-10): from fastSeed s = 1-6 it is s + 4.
TEST_F(GameSoundTest, ExplosionRestartsTheBoomPastAThresholdOfFiveToTen) {
    struct Case {
        uint16_t seed;
        int64_t boomBefore;
        int64_t boomAfter;
    };
    // The cases sit on both sides of each threshold: with seed 1 it is 5, so a boom at 4 continues
    // and one at 5 restarts. Step 0 means no boom is on, so it starts one although 0 is below the
    // threshold.
    const Case cases[] = {
        {1, 0, 1}, {1, 4, 4}, {1, 5, 1}, {6, 9, 9}, {6, 10, 1}, {3, 6, 6}, {3, 7, 1}, {4, 139, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " boom " << c.boomBefore);
        game.gBursts = 0;
        game.fastSeed = c.seed;
        game.gBoom = c.boomBefore;
        game.StartExplosion(250, 150, 1);
        EXPECT_EQ(game.gBoom, c.boomAfter);
        // Exactly one step of the sequence is used in every case, whether or not the boom
        // restarts. Other users of fastSeed depend on how many steps are drawn.
        EXPECT_EQ(game.fastSeed, static_cast<uint16_t>(c.seed * 997 + 2897));
    }
}

TEST_F(GameSoundTest, SoundOffSilencesAndStopsButKeepsTheWaves) {
    game.SoundOn();
    // Four different non-zero rates, so a voice that was missed would show up.
    for (int64_t v = 0; v < 4; ++v) sound().setRate(v, 1000 + v);
    sound().setWave(0, FTSound::Wave::noise);
    game.SoundOff();
    EXPECT_EQ(rates(), (std::array<int64_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(sound().duration(), 0);
    EXPECT_FALSE(sound().playing());
    EXPECT_EQ(sound().wave(0), FTSound::Wave::noise);
}

// While a wave or explosions are on, the hook slows the driver to every other tick.
TEST_F(GameSoundTest, SoundOnHooksTheDriverAndSetsItsPace) {
    struct Case {
        int64_t waveOn;
        int64_t bursts;
        int64_t durationAfter20Ticks;
    };
    // The duration starts at 240. Twenty ticks take off 20 at full pace and 10 at half pace, and
    // either a wave or bursts alone is enough to halve it.
    const Case cases[] = {{0, 0, 220}, {1, 0, 230}, {0, 3, 230}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wave " << c.waveOn << " bursts " << c.bursts);
        game.gWaveOn = c.waveOn;
        game.gBursts = c.bursts;
        game.SoundOn();
        EXPECT_TRUE(sound().playing());
        // Later cases begin with the driver still running at 220 or 230, so this also shows that
        // SoundOn renews the full duration rather than adding to it.
        EXPECT_EQ(sound().duration(), 240);
        runTicks(20);
        EXPECT_EQ(sound().duration(), c.durationAfter20Ticks);
        EXPECT_TRUE(sound().playing());
    }
}

TEST_F(GameSoundTest, SoundRunsOutWhenNobodyRenewsIt) {
    game.SoundOn();
    // With no wave and no bursts the duration falls by one each tick, so 239 ticks leave 1 and the
    // next one ends the sound.
    runTicks(239);
    EXPECT_TRUE(sound().playing());
    runTicks(1);
    EXPECT_FALSE(sound().playing());
}

TEST_F(GameSoundTest, SoundOnAtVolumeZeroLeavesTheSynthesizerStopped) {
    game.gVolume = 0;
    game.SoundOn();
    EXPECT_FALSE(sound().playing());
    // The duration is set even though nothing plays, so a non-zero duration alone does not mean
    // that the synthesizer is running.
    EXPECT_EQ(sound().duration(), 240);
}

TEST_F(GameSoundTest, ToggleSoundTurnsOffOrBackOnAtTheHostVolume) {
    struct Case {
        int64_t hostVolume;
        int64_t gameVolume;
        int64_t expectedVolume;
        bool expectedPlaying;
    };
    // A non-zero game volume always goes to 0, whatever the host's is (3, 6). From 0 the game
    // takes the host's volume, so with a host volume of 0 the toggle leaves it silent.
    const Case cases[] = {{7, 7, 0, false}, {5, 0, 5, true}, {0, 0, 0, false}, {3, 6, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "host " << c.hostVolume << " game " << c.gameVolume);
        tb.setSoundVol(c.hostVolume);
        game.gVolume = c.gameVolume;
        game.SoundOn();
        game.ToggleSound();
        EXPECT_EQ(game.gVolume, c.expectedVolume);
        EXPECT_EQ(sound().playing(), c.expectedPlaying);
        EXPECT_EQ(host->soundVolume(), c.hostVolume); // never changed by the toggle
        EXPECT_EQ(sound().volume(), c.hostVolume);
    }
}

TEST_F(GameSoundTest, TuneChordsFollowTheRowsAndTheEndSilencesEverything) {
    game.StartTune(Music::tuneLetter1);
    EXPECT_EQ(game.gTunePlaying, 1);
    EXPECT_TRUE(sound().playing());
    const std::vector<Segment> voice0 = segments(0, 50);
    // Eight rows of 6 ticks make 48, and the first row sounds from the very first tick. Tick 49
    // meets the end row, which leaves 2 silent ticks of the 50.
    const std::vector<Segment> expected = {{note(40), 6}, {note(42), 6}, {note(44), 6},
                                           {note(45), 6}, {note(47), 6}, {note(45), 6},
                                           {note(44), 6}, {note(42), 6}, {0, 2}};
    EXPECT_EQ(voice0, expected);
    EXPECT_EQ(game.gTunePlaying, 0);
    EXPECT_TRUE(game.gTuneIsNone);
    EXPECT_EQ(rates(), (std::array<int64_t, 4>{0, 0, 0, 0}));
    // The saved chord must be cleared along with the live rates, or an ended tune would leave its
    // last chord behind in it.
    EXPECT_EQ(game.gSaveRate, (std::array<int64_t, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(sound().playing());
}

TEST_F(GameSoundTest, TuneSetsAllFourVoicesToTriangleAndSavesTheChord) {
    // The voices start on another wave, so the triangles below can only come from the tune.
    for (int64_t v = 0; v < 4; ++v) sound().setWave(v, FTSound::Wave::bonk);
    game.StartTune(Music::tuneWord);
    runTicks(1);
    // Columns 1 to 4 of a row go to voices 0 to 3; column 0 is the row's length.
    const std::array<int64_t, 4> chord = {note(40), note(35), note(32), note(16)};
    EXPECT_EQ(rates(), chord);
    EXPECT_EQ(game.gSaveRate, chord);
    for (int64_t v = 0; v < 4; ++v) EXPECT_EQ(sound().wave(v), FTSound::Wave::triangle);
    // Together with the tick above this makes 96, the length of the tune. The end row is read on
    // the tick after, so a tune of n ticks ends on tick n + 1.
    runTicks(95);
    EXPECT_EQ(game.gTunePlaying, 1);
    runTicks(1);
    EXPECT_EQ(game.gTunePlaying, 0);
}

// The title tune lasts 384 ticks, longer than one duration of the sound driver: each row
// renews it.
TEST_F(GameSoundTest, LongTuneKeepsPlayingPastOneDriverDuration) {
    game.StartTune(Music::tuneTitle);
    runTicks(383);
    EXPECT_TRUE(sound().playing());
    EXPECT_EQ(game.gTunePlaying, 1);
    runTicks(2);
    EXPECT_EQ(game.gTunePlaying, 0);
    EXPECT_FALSE(sound().playing());
}

TEST_F(GameSoundTest, TunesEndEarlyOnAnEmptyTuneOrAnAbort) {
    struct Case {
        const char* name;
        std::vector<TuneRow> tune;
        int64_t abortAfterTicks; // -1: never
        int64_t endsAtTick;
    };
    // An abort at tick 10 does not cut the 100-tick row short; the tune ends on tick 101, once the
    // row is over. A length of 256 behaves like 0, so that row ends the tune on the first tick,
    // just as an end row does.
    const std::vector<Case> cases = {
        {"first row ends it", {endRow}, -1, 1},
        {"no rows at all", {}, -1, 1},
        {"abort waits for the row to end", {{100, 40, 40, 40, 40}, endRow}, 10, 101},
        {"a 256-tick row counts as 0", {{256, 40, 40, 40, 40}, endRow}, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundWorld sw;
        sw.game.StartTune(c.tune);
        int64_t tick = 0;
        // The limit makes a tune that never ends fail the check below instead of hanging the test.
        while (sw.game.gTunePlaying != 0 && tick < 500) {
            // The tick count starts at 0, so -1 never matches.
            if (tick == c.abortAfterTicks) sw.game.gAbort = 1;
            sw.runTicks(1);
            ++tick;
        }
        EXPECT_EQ(tick, c.endsAtTick);
        EXPECT_TRUE(sw.game.gTuneIsNone);
        EXPECT_EQ(sw.sound().duration(), 0);
        EXPECT_EQ(sw.rates(), (std::array<int64_t, 4>{0, 0, 0, 0}));
    }
}

TEST_F(GameSoundTest, SoundOnDuringATuneBringsItsChordBackAtOnce) {
    game.StartTune(Music::tuneTitle);
    runTicks(15); // into row 1
    game.SoundOff();
    EXPECT_EQ(rates(), (std::array<int64_t, 4>{0, 0, 0, 0}));
    game.SoundOn();
    // No tick is run between SoundOn and this check, so the chord must come from SoundOn itself
    // and not from the tune task's next row. The title tune has its bass in voice 2, and voice 1
    // rests in this row.
    EXPECT_EQ(rates(), (std::array<int64_t, 4>{note(40), 0, note(16), note(35)}));
    EXPECT_TRUE(sound().playing());
}

TEST_F(GameSoundTest, TuneAtVolumeZeroKeepsTimeInSilence) {
    game.gVolume = 0;
    game.StartTune(Music::tuneWord);
    runTicks(1);
    EXPECT_EQ(rates(), (std::array<int64_t, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(sound().playing());
    // The same 96 ticks as when audible: the volume must not change a tune's timing, because the
    // game can wait for its end.
    runTicks(95);
    EXPECT_EQ(game.gTunePlaying, 1);
    runTicks(1);
    EXPECT_EQ(game.gTunePlaying, 0);
}

// The whole road from the tune task to the samples: every tick of the title tune is heard,
// within the synthesizer's range, and the end is silence. The recording is kept in the
// build directory for listening (sox game-sound/title-tune.wav -n stat).
TEST_F(GameSoundTest, TitleTuneRendersEveryTickAndThenSilence) {
    // 48,000 / 800 gives 60 ticks a second. Rendering exactly this much after each tick keeps the
    // sample clock in step with the task queue.
    constexpr size_t samplesPerTick = 800; // at 48,000 Hz
    game.StartTune(Music::tuneTitle);
    std::vector<float> recording;
    // The tune ends after 384 ticks, so 36 ticks of silence are checked and recorded too.
    for (int64_t tick = 1; tick <= 420; ++tick) {
        runTicks(1);
        std::vector<float> samples(samplesPerTick);
        sound().render(samples.data(), samples.size(), 48000.0);
        double sumOfSquares = 0;
        for (float x : samples) sumOfSquares += double(x) * x;
        const double rms = std::sqrt(sumOfSquares / samplesPerTick);
        const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
        SCOPED_TRACE(tick);
        if (tick <= 384) {
            EXPECT_GT(rms, 0.02);
            // The limits are -128/256 and 127/256, which is why they are not symmetric.
            EXPECT_GE(*lo, -0.5f);
            EXPECT_LE(*hi, 0.49609375f);
        } else {
            // Exact equality is meant: the silence has to be true zeros, with no residue from the
            // last chord.
            EXPECT_EQ(rms, 0.0);
        }
        recording.insert(recording.end(), samples.begin(), samples.end());
    }
    const std::filesystem::path dir = std::filesystem::path(KT_BINARY_DIR) / "game-sound";
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> wav = makeWAV(recording, 48000);
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // test returns. Binary mode keeps line-ending translation out of the samples.
    std::ofstream(dir / "title-tune.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
}

TEST(MusicTest, TitleBassFollowsTheFourBarsAndLeavesTheRestAlone) {
    struct Case {
        size_t firstRow, lastRow;
        int64_t bass;
    };
    // Four bars of nine rows each; row 36 is the end row. The bass is in column 3, which is voice
    // 2.
    const Case cases[] = {{0, 8, 16}, {9, 17, 21}, {18, 26, 23}, {27, 35, 16}};
    for (const Case& c : cases) {
        for (size_t row = c.firstRow; row <= c.lastRow; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(Music::tuneTitle[row][3], c.bass);
            // Column 3 is left out because it is the one that the bass line replaces.
            for (size_t col : {0u, 1u, 2u, 4u})
                EXPECT_EQ(Music::tuneTitle[row][col], Artwork::tuneTitle[row][col]);
        }
    }
    EXPECT_EQ(Music::tuneTitle[36], endRow);
    int64_t ticks = 0;
    for (const TuneRow& row : Artwork::tuneTitle) ticks += row[0];
    EXPECT_EQ(ticks, 384);
    for (size_t row = 0; row < 9; ++row)
        EXPECT_EQ(Artwork::tuneTitle[27 + row], Artwork::tuneTitle[row]);
}

TEST(MusicTest, LetterAndWordTunesCarryTheirBassInVoiceThree) {
    struct Case {
        const char* name;
        std::span<const TuneRow> tune;
        int64_t bass;
    };
    const Case cases[] = {{"letter 1", Music::tuneLetter1, 16},
                          {"letter 2", Music::tuneLetter2, 21},
                          {"letter 3", Music::tuneLetter3, 23},
                          {"word", Music::tuneWord, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written as row + 1 < size to leave out the end row; size() - 1 would wrap round to a
        // huge number for an empty tune.
        for (size_t row = 0; row + 1 < c.tune.size(); ++row) EXPECT_EQ(c.tune[row][4], c.bass);
        EXPECT_EQ(c.tune.back(), endRow);
    }
}

// A row takes the pair covering its start; pairs of no ticks cover nothing, and past the
// end of the bass line the voice is silent.
TEST(MusicTest, WithBassTakesThePairCoveringEachRowStart) {
    constexpr std::array<TuneRow, 5> tune = {
        {{10, 1, 1, 1, 1}, {10, 1, 1, 1, 1}, {10, 1, 1, 1, 1}, {10, 1, 1, 1, 1}, endRow}};
    // Each pair is a note and its ticks. The rows start at ticks 0, 10, 20 and 30; note 5 covers
    // ticks 0 to 9 and note 9 covers 10 to 24. So the row at 20 keeps note 9 although the note
    // runs out halfway through it, and the row at 30 gets 0.
    constexpr std::array<BassNote, 3> bass = {{{5, 10}, {7, 0}, {9, 15}}};
    // As a constexpr value this is worked out by the compiler, so an out-of-range access in
    // withBass for this input would stop the build. The 2 is the column to fill.
    constexpr auto played = Music::withBass(tune, 2, bass);
    const std::array<int64_t, 5> expected = {5, 9, 9, 0, 0};
    for (size_t row = 0; row < played.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(played[row][2], expected[row]);
        EXPECT_EQ(played[row][1], tune[row][1]);
    }
    // The end row must come through unchanged, or the tune would not stop there.
    EXPECT_EQ(played[4], endRow);
}

} // namespace
