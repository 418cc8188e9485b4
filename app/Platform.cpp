// Platform.cpp — the part of the platform layer that every system shares: the clock, the
// meaning of an error, the one line of a failure, the temporary files' names and their
// cleaning, the directory lock's hold and the tests' injected faults. The system calls
// are in PlatformPosix.cpp and PlatformWindows.cpp.
#include "app/Platform.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>
#include <utility>

namespace {

constexpr const char* temporaryMark = ".new-";

// The injected fault and the calls counted since, one count per kind of call.
struct Faults {
    std::mutex lock; // guards both
    std::optional<InjectedFault> fault;
    std::array<int64_t, 5> made{};
};
Faults& faults() {
    static Faults all;
    return all;
}

// The process that wrote "NAME.new-PID-N", none when the name is not one of those.
std::optional<int64_t> writerOf(const std::string& name) {
    const size_t mark = name.rfind(temporaryMark);
    if (mark == std::string::npos) return std::nullopt;
    const std::string rest = name.substr(mark + std::string_view(temporaryMark).size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size()) return std::nullopt;
    auto digits = [](std::string_view text) {
        return text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(std::string_view(rest).substr(0, dash)) ||
        !digits(std::string_view(rest).substr(dash + 1)) || dash > 18)
        return std::nullopt;
    return std::stoll(rest.substr(0, dash));
}

} // namespace

double uptimeSeconds() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceStart).count();
}

ReadFailure readFailureOf(std::error_code error) {
    const bool nothingThere =
        error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
    return nothingThere ? ReadFailure::absent : ReadFailure::unreadable;
}

void reportFileFailure(const std::filesystem::path& path, const char* action,
                       const std::string& reason) {
    std::fprintf(stderr, "kiv-tesmarok: %s: cannot be %s: %s\n", utf8Of(path).c_str(), action,
                 reason.c_str());
}

std::filesystem::path temporaryFor(const std::filesystem::path& path) {
    static std::atomic<int64_t> counter{0};
    std::filesystem::path temporary = path;
    temporary += temporaryMark + std::to_string(currentProcess()) + "-" + std::to_string(++counter);
    return temporary;
}

// Only a regular file whose writer is gone: a name of that shape that another program
// made for something else is a file of its own, and a running writer's is still in use.
void removeStaleTemporaries(const std::filesystem::path& directory) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::optional<int64_t> writer = writerOf(utf8Of(entry.path().filename()));
        std::error_code ignored;
        if (!writer || *writer == currentProcess() || processRuns(*writer) ||
            !entry.is_regular_file(ignored) || entry.is_symlink(ignored))
            continue;
        if (!std::filesystem::remove(entry.path(), error) && error)
            reportFileFailure(entry.path(), "removed", error.message());
    }
}

void injectFault(std::optional<InjectedFault> fault) {
    std::lock_guard<std::mutex> guard(faults().lock);
    faults().fault = fault;
    faults().made.fill(0);
}

int64_t systemCallsMade(SystemCall call) {
    std::lock_guard<std::mutex> guard(faults().lock);
    return faults().made[static_cast<size_t>(call)];
}

namespace {
std::atomic<bool> noMoreWaiting{false};
std::atomic<bool> someLockKept{false};
// The lock files whose keeping by another program has been said, once each.
std::mutex keptSaid;
std::set<std::filesystem::path> keptFiles;
} // namespace

bool stoppedWaiting() { return noMoreWaiting.load(); }

void DirectoryLock::stopWaiting() { noMoreWaiting.store(true); }

bool DirectoryLock::lockedByAnother() { return someLockKept.load(); }

void DirectoryLock::warnKept() {
    someLockKept.store(true);
    std::lock_guard<std::mutex> guard(keptSaid);
    if (keptFiles.insert(file).second)
        std::fprintf(stderr,
                     "kiv-tesmarok: %s: locked by another program for more than %g s; going on "
                     "without the lock\n",
                     utf8Of(file).c_str(), patience);
}

std::optional<std::errc> injectedFailure(SystemCall call) {
    std::lock_guard<std::mutex> guard(faults().lock);
    const int64_t made = ++faults().made[static_cast<size_t>(call)];
    const std::optional<InjectedFault>& fault = faults().fault;
    if (!fault || fault->call != call || fault->nth != made) return std::nullopt;
    return fault->error;
}

DirectoryLock::DirectoryLock(std::filesystem::path lockFile, double patience_)
    : file(std::move(lockFile)), patience(patience_) {}

bool DirectoryLock::lockFile() {
    std::string whyNot;
    if (!openLockFile(whyNot)) {
        warn(whyNot);
        return false;
    }
    Attempt attempt = tryLock(whyNot);
    // A lock found kept the last time is tried once: every write would wait again otherwise.
    if (attempt == Attempt::keptByAnother && !kept) attempt = waitForFile(whyNot);
    kept = attempt == Attempt::keptByAnother;
    if (attempt == Attempt::locked) return true;
    if (kept)
        warnKept();
    else
        warn(whyNot);
    return false;
}

DirectoryLock::Attempt DirectoryLock::waitForFile(std::string& whyNot) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
    while (std::chrono::steady_clock::now() < giveUp && !stoppedWaiting()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const Attempt attempt = tryLock(whyNot);
        if (attempt != Attempt::keptByAnother) return attempt;
    }
    return Attempt::keptByAnother;
}

DirectoryLock::Hold::Hold(DirectoryLock& lock_) : lock(lock_), threads(lock_.threads) {
    locked = lock.lockFile();
}

DirectoryLock::Hold::~Hold() {
    if (locked) lock.unlockFile();
}

void DirectoryLock::warn(const std::string& reason) {
    if (!std::exchange(warned, true))
        std::fprintf(stderr, "kiv-tesmarok: %s: cannot be locked: %s; writing without it\n",
                     utf8Of(file).c_str(), reason.c_str());
}
