// WebHost.h — the browser's MacHost: the page's clock, waits that give the browser its
// turn, the input the page feeds in (InputHost), the score file and the speaker volume
// in the page's local storage, the alert tone and the end of the game.
//
// Everything runs on the browser's one thread: the game's waits suspend it (ASYNCIFY),
// and the page's event handlers, frame callbacks and audio callback run meanwhile.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "host/FileMerge.h"
#include "host/InputHost.h"

class WebHost : public InputHost {
public:
    // True once after each beep(); the audio callback then starts the alert tone.
    bool takeAlert();
    // Called at the first wait of every tick, before the game sleeps: the page's chance
    // to show what the tick drew.
    void onTick(std::function<void()> hook) { tickHook = std::move(hook); }

    double now() override;
    void idle() override;
    // The stored volume; the default when none is stored or it is not one of 0-7.
    int64_t soundVolume() override;
    // Kept in the page's storage as every host keeps it (SpeakerVolume).
    void setSoundVolume(int64_t volume) override;
    // None when the storage holds no such file; no bytes when it is refused or its text
    // does not decode.
    std::optional<std::vector<uint8_t>> readFile(const std::string& name) override;
    // Under the page's lock (one tab at a time), merged with what another tab wrote since
    // this one last looked (FileMerge). False when the storage is full or refused, as a
    // failed write on the desktop, or when the file is no score table any more.
    bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) override;
    void beep() override;
    // Tells the page that the game has ended and ends the program; does not return.
    void quit() override;

private:
    std::optional<std::vector<uint8_t>> readStored(const std::string& name);
    bool writeStored(const std::string& name, const std::vector<uint8_t>& bytes);

    FileMerge merge;
    const double startedAt = now(); // seconds
    int64_t lastTick = -1;          // the tick the hook last ran in
    std::function<void()> tickHook;
    bool alertRequested = false;
};
