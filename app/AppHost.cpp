// AppHost.cpp — the desktop MacHost: a real clock that stands still while the window is
// minimised, a 1 ms wait, files in the per-user data directory (or in memory), the volume
// in the preferences.
#include "app/AppHost.h"

#include <SDL.h>

#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "app/Platform.h"
#include "host/SpeakerVolume.h"

AppHost::AppHost(std::optional<std::filesystem::path> directory_, Preferences& preferences_)
    : directory(std::move(directory_)), preferences(preferences_) {
    if (!directory) return;
    lock.emplace(*directory / ".lock");
    // What writes killed midway left (KTscores.new-PID-N, Preferences.new-PID-N).
    removeStaleTemporaries(*directory);
}

// The uptime less the time the window was away.
double AppHost::now() {
    std::lock_guard<std::mutex> guard(awayLock);
    return awaySince.value_or(uptimeSeconds()) - timeAway;
}

// While away the game thread sleeps until the window is back, without waking.
void AppHost::idle() {
    if (idleProbe) idleProbe();
    {
        std::unique_lock<std::mutex> guard(awayLock);
        back.wait(guard, [this] { return !awaySince; });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void AppHost::setAway(bool away) {
    {
        std::lock_guard<std::mutex> guard(awayLock);
        if (away == awaySince.has_value()) return;
        if (away) {
            awaySince = uptimeSeconds();
        } else {
            timeAway += uptimeSeconds() - *awaySince;
            awaySince.reset();
        }
    }
    back.notify_all();
}

int64_t AppHost::soundVolume() {
    return SpeakerVolume::heard(preferences.integer(SpeakerVolume::name));
}

void AppHost::setSoundVolume(int64_t volume) {
    preferences.setInteger(SpeakerVolume::name, SpeakerVolume::toStore(volume));
}

std::optional<std::filesystem::path> AppHost::pathFor(const std::string& name) const {
    if (!directory) return std::nullopt;
    std::error_code ignored; // it usually exists; a real failure shows in the read or write
    std::filesystem::create_directories(*directory, ignored);
    return *directory / name;
}

// None only when there is no file: the game then creates one. A file that is there but
// cannot be read gives no bytes, which the game reports as a file it cannot read and
// never writes over.
std::optional<std::vector<uint8_t>> AppHost::readFile(const std::string& name) {
    const std::optional<std::filesystem::path> path = pathFor(name);
    if (!path) {
        const auto kept = memory.find(name);
        return kept == memory.end() ? std::nullopt : std::optional(kept->second);
    }
    FileRead read = readWholeFile(*path);
    if (read.failure == ReadFailure::absent) {
        merge.saw(name, std::nullopt);
        return std::nullopt;
    }
    if (read.failure) reportFileFailure(*path, "read", read.reason);
    merge.saw(name, read.bytes);
    return std::move(read.bytes);
}

bool AppHost::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::optional<std::filesystem::path> path = pathFor(name);
    if (!path) {
        memory[name] = bytes;
        return true;
    }
    const DirectoryLock::Hold hold(*lock);
    if (!writeMerged(*path, name, bytes)) return false;
    merge.saw(name, bytes);
    return true;
}

// A file that became unreadable since, or holds what no game writes, is left as it is.
bool AppHost::writeMerged(const std::filesystem::path& path, const std::string& name,
                          const Bytes& bytes) {
    const FileRead now = readWholeFile(path);
    if (now.failure == ReadFailure::unreadable) {
        reportFileFailure(path, "written", "it cannot be read: " + now.reason);
        return false;
    }
    const std::optional<Bytes> current = now.failure ? std::nullopt : std::optional(now.bytes);
    const std::optional<Bytes> merged = merge.toWrite(name, bytes, current);
    if (!merged) {
        reportFileFailure(path, "written", "it no longer holds a score table");
        return false;
    }
    std::string whyNot;
    if (writeFileAtomically(path, *merged, &whyNot)) return true;
    reportFileFailure(path, "written", whyNot);
    return false;
}

// SDL has no system alert sound: the audio output mixes a short tone in its place, so
// the game thread only raises a flag and never waits for the sound.
void AppHost::beep() { alertRequested.store(true, std::memory_order_relaxed); }

// The main loop ends the program when it sees the quit event; SDL_PushEvent is safe to
// call from any thread.
void AppHost::quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}
