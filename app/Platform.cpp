// Platform.cpp — what every system shares of the desktop host's system part: the one
// mapping of an error to a read failure, the clock, the one line of a failed file
// operation and the directory lock's hold; the calls themselves are in
// PlatformPosix.cpp and PlatformWindows.cpp.
#include "app/Platform.h"

#include <chrono>
#include <cstdio>

ReadFailure readFailureOf(std::error_code error) {
    const bool nothingThere =
        error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
    return nothingThere ? ReadFailure::absent : ReadFailure::unreadable;
}

double uptimeSeconds() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceStart).count();
}

void reportFileFailure(const std::filesystem::path& path, const char* action,
                       const std::string& reason) {
    std::fprintf(stderr, "kiv-tesmarok: %s: cannot be %s: %s\n", utf8Of(path).c_str(), action,
                 reason.c_str());
}

DirectoryLock::DirectoryLock(std::filesystem::path lockFile) : file(std::move(lockFile)) {}

DirectoryLock::Hold::Hold(DirectoryLock& lock_) : lock(lock_), threads(lock_.threads) {
    locked = lock.lockFile();
}

DirectoryLock::Hold::~Hold() {
    if (locked) lock.unlockFile();
}
