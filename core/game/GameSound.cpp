// GameSound.cpp — the game's sound effects and music on the four-voice synthesizer.
//
// Every sound is a vertical-blank task of the game that re-arms itself with its own
// period and writes one voice: the siren (voice 1) while a wave is on, the drone of the
// plane (voice 2), the whine of the smart bombs (voice 3), the boom and the bonk
// (voice 0), and the tunes on all four. The tasks only read game state, so the rest of
// the game starts and stops sounds by setting a few fields.
#include <functional>
#include <span>
#include <utility>

#include "base/Fatal.h"
#include "game/Game.h"
#include "game/Music.h"
#include "game/NoteRates.h"
#include "sound/FTSound.h"

namespace {

constexpr int64_t boomVoice = 0;
constexpr int64_t sirenVoice = 1;
constexpr int64_t planeVoice = 2;
constexpr int64_t bombVoice = 3;

constexpr int64_t sirenHighRate = 0x40000; // about 348 Hz
constexpr int64_t sirenLowRate = 0x30000;  // about 261 Hz
constexpr int64_t sirenLongest = 30;       // ticks of the first segments of a wave
constexpr int64_t sirenShortest = 6;
constexpr int64_t bonkRate = 530495; // about 704 Hz
constexpr int64_t saucerOffset = 0x10000;
constexpr int64_t boomPeriod = 2; // ticks per boom step
constexpr int64_t saucerImage = 19;

// The game's hook in the sound driver's task. A type of its own, so that the hook can
// see whether it is still the task's callback.
struct SoundHook {
    Game* game;
    void operator()() const { game->SoundVBLHook(); }
};

void install(Toolbox& tb, VBLTask& task, std::function<void()> callback) {
    task.vblAddr = std::move(callback);
    task.vblCount = 1;
    task.vblPhase = 0;
    task.qType = 1;
    tb.vInstall(task);
}

void silenceVoices(FTSound& sound) {
    for (int64_t voice = 0; voice < FTSound::voiceCount; ++voice) sound.setRate(voice, 0);
}

int64_t noteRate(int64_t note) {
    if (note < 0 || note >= static_cast<int64_t>(Artwork::noteRate.size()))
        ktFatal("a tune plays a note outside 0-88");
    return Artwork::noteRate[static_cast<size_t>(note)];
}

// One voice following a (rate, ticks) sequence while its sounder flies, as the drone and
// the whine do; between flights the voice is held silent during a wave and the sequence
// keeps its place.
struct SequenceVoice {
    VBLTask& task;
    int64_t& at; // index of the next pair
    std::span<const int64_t> sequence;
    int64_t voice;
    FTSound::Wave wave;
};

void stepSequence(Game& game, const SequenceVoice& s, bool flying, int64_t rateOffset) {
    FTSound& sound = game.tb.sound();
    if (!flying) {
        s.task.vblCount = 1;
        if (game.gWaveOn != 0) sound.setRate(s.voice, 0);
        return;
    }
    size_t i = static_cast<size_t>(s.at);
    if (s.sequence[i] == 0) i = 0;
    const int64_t rate = s.sequence[i] + rateOffset;
    if (game.gVolume != 0 && game.gWaveOn != 0) {
        sound.setWave(s.voice, s.wave);
        sound.setRate(s.voice, rate);
    }
    s.task.vblCount = s.sequence[i + 1];
    s.at = static_cast<int64_t>(i) + 2;
}

} // namespace

void Game::InitSound() {
    const int64_t v = tb.getSoundVol();
    gVolume = v;
    gOldVolume = v;
    silenceVoices(tb.sound());
    tb.sound().setDuration(0);
    MakeNoise();
    install(tb, gSirenVBL, [this] { SirenTask(); });
    install(tb, gPlaneVBL, [this] { PlaneSoundTask(); });
    install(tb, gBombVBL, [this] { BombSoundTask(); });
    install(tb, gBoomVBL, [this] { BoomTask(); });
    gTune.clear();
    gTuneIsNone = true;
    install(tb, gTuneVBL, [this] { TuneTask(); });
    for (int64_t step = 0; step < Music::boomSteps; ++step)
        gBoomRate[static_cast<size_t>(step)] = Music::boomRate(step);
}

// The noise table is the low bytes of the next 256 steps of the quick sequence.
void Game::MakeNoise() {
    WaveTable noise{};
    for (uint8_t& entry : noise) {
        StepFastSeed();
        entry = static_cast<uint8_t>(fastSeed & 0xFF);
    }
    tb.sound().setNoise(noise);
}

void Game::SoundOff() {
    silenceVoices(tb.sound());
    tb.sound().setDuration(0);
    // With the duration at 0 the driver reports the sound stopped at the first asking.
    while (tb.soundIOResult() != 0) {
    }
}

void Game::SoundOn() {
    SoundOff();
    if (gTunePlaying != 0) {
        // A tune interrupted by a pause or a button picks up its chord again.
        for (int64_t voice = 0; voice < FTSound::voiceCount; ++voice)
            tb.sound().setRate(voice, gSaveRate[static_cast<size_t>(voice)]);
    }
    tb.sound().setDuration(soundDuration);
    if (gVolume == 0) return;
    tb.startSound();
    gSoundVBLProc = tb.soundVBL.vblAddr;
    tb.soundVBL.vblAddr = SoundHook{this};
}

// Off keeps the host's volume; on takes the host's volume again, so a host at 0 keeps
// the sound off.
void Game::ToggleSound() {
    if (gVolume != 0) {
        SoundOff();
        gVolume = 0;
        return;
    }
    const int64_t v = tb.getSoundVol();
    gVolume = v;
    if (v != 0) SoundOn();
}

// Plays through the plain sound driver: no SoundVBLHook runs during a tune.
void Game::StartTune(std::span<const TuneRow> tune) {
    SoundOff();
    gTunePlaying = 1;
    silenceVoices(tb.sound());
    tb.sound().setDuration(soundDuration);
    gTune.assign(tune.begin(), tune.end());
    gTuneAt = 0;
    gTuneIsNone = false;
    if (gVolume != 0) tb.startSound();
}

void Game::TuneTask() {
    const TuneRow row =
        gTuneAt < static_cast<int64_t>(gTune.size()) ? gTune[static_cast<size_t>(gTuneAt)] : endRow;
    gTuneAt += 1;
    // Only the low 8 bits of a row's ticks count, so a row of 256 ticks ends the tune
    // instead of leaving the task dormant for good.
    const int64_t ticks = row[0] & 0xFF;
    if (ticks != 0 && gAbort == 0) {
        gTuneVBL.vblCount = ticks;
        if (tb.sound().duration() != 0) tb.sound().setDuration(soundDuration);
        for (int64_t voice = 0; voice < FTSound::voiceCount; ++voice) {
            int64_t rate = 0;
            if (gVolume != 0) {
                tb.sound().setWave(voice, FTSound::Wave::triangle);
                rate = noteRate(row[static_cast<size_t>(voice) + 1]);
            }
            gSaveRate[static_cast<size_t>(voice)] = rate;
            tb.sound().setRate(voice, rate);
        }
        return;
    }
    if (!gTuneIsNone) {
        gTunePlaying = 0;
        gSaveRate = {};
        silenceVoices(tb.sound());
        tb.sound().setDuration(0); // the driver stops the sound at its next run
    }
    gTune.clear();
    gTuneAt = 0;
    gTuneIsNone = true;
    gTuneVBL.vblCount = 1;
}

// Silent and sounding segments alternate, a silent one as long as the sounding one after
// it; the sounding ones alternate high and low and shorten by a tick each, down to 6.
void Game::SirenTask() {
    if (gWaveOn == 0) {
        gSirenVBL.vblCount = 1;
        gSirenPeriod = sirenLongest;
        gSirenHigh = 1;
        return;
    }
    gSirenVBL.vblCount = gSirenPeriod;
    if (gSirenOn != 0) {
        gSirenPeriod -= 1;
        const int64_t tone = gSirenHigh != 0 ? sirenHighRate : sirenLowRate;
        tb.sound().setRate(sirenVoice, gVolume != 0 ? tone : 0);
        gSirenHigh = gSirenHigh == 0 ? 1 : 0;
    } else {
        tb.sound().setRate(sirenVoice, 0);
    }
    gSirenOn = gSirenOn == 0 ? 1 : 0;
    if (gSirenPeriod < sirenShortest) gSirenPeriod = sirenShortest;
}

void Game::PlaneSoundTask() {
    const bool saucer =
        static_cast<int64_t>(gImage.size()) > saucerImage && gPlaneImage == gImage[saucerImage];
    stepSequence(
        *this,
        SequenceVoice{gPlaneVBL, gPlaneSeq, Artwork::seqPlane, planeVoice, FTSound::Wave::plane},
        gPlaneV != 0, saucer ? saucerOffset : 0);
}

void Game::BombSoundTask() {
    stepSequence(
        *this,
        SequenceVoice{gBombVBL, gBombSeq, Artwork::seqBomb, bombVoice, FTSound::Wave::triangle},
        gBombs != 0, 0);
}

// A bonk sounds for gBonk ticks and is cut off at the next run; a boom advances one step
// every two ticks, freezes while the game clock stands and ends after its last step.
void Game::BoomTask() {
    FTSound& sound = tb.sound();
    if (gBonk != 0) {
        if (gVolume != 0) {
            sound.setRate(boomVoice, bonkRate);
            sound.setWave(boomVoice, FTSound::Wave::bonk);
        }
        gBoomVBL.vblCount = gBonk;
        gBonk = 0;
        return;
    }
    gBoomVBL.vblCount = boomPeriod;
    if (gBoom == 0) {
        if (gWaveOn != 0) sound.setRate(boomVoice, 0);
        return;
    }
    if (gVolume != 0) {
        sound.setWave(boomVoice, FTSound::Wave::noise);
        sound.setRate(boomVoice, gBoomRate[static_cast<size_t>(gBoom)]);
    }
    if (gClockRunning != 0) gBoom += 1;
    if (gBoom >= Music::boomSteps) gBoom = 0;
}

// While a wave or explosions are on, the duration counts down only every other tick.
void Game::SoundVBLHook() {
    if (gSoundVBLProc) gSoundVBLProc();
    tb.soundVBL.vblCount = gWaveOn != 0 || gBursts > 0 ? 2 : 1;
    // The driver leaves the callback alone, so this hook is normally still in place and
    // is not replaced while it runs.
    if (tb.soundVBL.vblAddr.target<SoundHook>() == nullptr) tb.soundVBL.vblAddr = SoundHook{this};
}
