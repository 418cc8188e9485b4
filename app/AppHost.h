// AppHost.h — the desktop host bridge: the MacHost the game thread calls, on the input
// state the user-interface thread feeds from the window (InputHost, under its lock).
// Settings need no lock of ours and the clock's time away has one of its own; the files
// are written one process at a time (the data directory's lock), each write merged with
// what another run of the game wrote since this one last looked.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/Platform.h"
#include "app/Preferences.h"
#include "host/FileMerge.h"
#include "host/InputHost.h"

class AppHost : public InputHost {
public:
    // Files live in `directory`, or in memory for this run when there is none; the
    // speaker volume is kept in `preferences`.
    AppHost(std::optional<std::filesystem::path> directory, Preferences& preferences);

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
    // The stored volume; the default when none is stored or it is not one of 0-7.
    int64_t soundVolume() override;
    // Kept in the preferences as every host keeps it (SpeakerVolume).
    void setSoundVolume(int64_t volume) override;
    // A regular file of at most largestDataFile bytes; a failure to read one that is
    // there gives no bytes and one line on standard error.
    std::optional<std::vector<uint8_t>> readFile(const std::string& name) override;
    // Under the directory's lock: the file as it is now, merged with `bytes` (see
    // ScoreFile::merged), replaces it. A failure gives one line on standard error.
    bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) override;
    void beep() override;
    void quit() override;

    // The path a file name is kept at, none when files are kept in memory; makes the
    // directory if it is missing.
    std::optional<std::filesystem::path> pathFor(const std::string& name) const;

private:
    using Bytes = std::vector<uint8_t>;
    bool writeMerged(const std::filesystem::path& path, const std::string& name,
                     const Bytes& bytes);

    const std::optional<std::filesystem::path> directory;
    Preferences& preferences;
    std::optional<DirectoryLock> lock;   // with a directory
    std::map<std::string, Bytes> memory; // the files, without one
    FileMerge merge;
    std::atomic<bool> alertRequested{false};
    std::function<void()> idleProbe;

    std::mutex awayLock; // guards the three below, alone
    std::condition_variable back;
    std::optional<double> awaySince; // uptime when the window went away
    double timeAway = 0.0;           // seconds away before that
};
