// ToolboxSound.cpp — the sound driver: its tick task, its status, and the speaker volume.
//
// The driver counts the synthesizer's duration down once per run of soundVBL (normally
// once per tick) and stops the sound when it runs out. The volume lives in the host;
// the synthesizer keeps a copy that the toolbox refreshes whenever it is set or read.
#include "toolbox/Toolbox.h"

#include "sound/FTSound.h"

void Toolbox::startSound() {
    sound().setPlaying(true);
    // Replaces whatever hook was in the task (the game puts its own there).
    soundVBL.vblAddr = [this] { soundDriverTick(); };
    soundVBL.vblCount = 1;
}

void Toolbox::soundDriverTick() {
    // Runs again next tick unless somebody slows the driver down after this run.
    soundVBL.vblCount = 1;
    if (!sound().playing()) return;
    const int64_t remaining = sound().duration() - 1;
    if (remaining > 0) {
        sound().setDuration(remaining);
        return;
    }
    sound().setDuration(0);
    sound().setPlaying(false);
}

int64_t Toolbox::soundIOResult() {
    if (sound().duration() == 0) sound().setPlaying(false);
    return sound().playing() ? 1 : 0;
}

void Toolbox::setSoundVol(int64_t volume) {
    host().setSoundVolume(volume);
    sound().setVolume(volume);
}

int64_t Toolbox::getSoundVol() {
    const int64_t volume = host().soundVolume();
    sound().setVolume(volume);
    return volume;
}
