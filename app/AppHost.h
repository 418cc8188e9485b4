// AppHost.h — the desktop host bridge: the MacHost the game thread calls, on the input
// state the user-interface thread feeds from the window (InputHost, under its lock).
// Files and settings need no lock of ours; the clock's time away has one of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "Preferences.h"
#include "host/InputHost.h"

class AppHost : public InputHost {
public:
    // Files live in `directory`; the speaker volume is kept in `preferences`.
    AppHost(std::filesystem::path directory, Preferences& preferences);

    // Called on the game thread at every wait (the latency probe's look at the sound);
    // set before the game thread starts.
    void onIdle(std::function<void()> probe) { idleProbe = std::move(probe); }

    // Raised by beep(); the audio output takes it and sounds the alert tone.
    std::atomic<bool>& alertRequest() { return alertRequested; }

    // The window minimised (away) or back, from the user-interface thread: while away the
    // game's clock stands still and its waits last until the window is back, so the game
    // goes on from the tick it left and the player misses nothing.
    void setAway(bool away);

    // --- MacHost, from the game thread ---
    double now() override;
    void idle() override;
    int64_t soundVolume() override;
    // Kept in the preferences as every host keeps it (SpeakerVolume).
    void setSoundVolume(int64_t volume) override;
    std::optional<std::vector<uint8_t>> readFile(const std::string& name) override;
    bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) override;
    void beep() override;
    void quit() override;

    // The path a file name is kept at; makes the directory if it is missing.
    std::filesystem::path pathFor(const std::string& name) const;

private:
    const std::filesystem::path directory;
    Preferences& preferences;
    std::atomic<bool> alertRequested{false};
    std::function<void()> idleProbe;

    std::mutex awayLock; // guards the three below, alone
    std::condition_variable back;
    std::optional<double> awaySince; // uptime when the window went away
    double timeAway = 0.0;           // seconds away before that
};
