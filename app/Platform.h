// Platform.h — what the desktop host needs of the system besides SDL2: a monotonic clock,
// one bounded read for every file from outside, putting a file's bytes safely on
// storage, making a file that must be new, appending to a recording, one writer at a
// time on a directory (waiting a bounded time for a lock another program keeps), the
// lock a run holds on its own recording, the temporaries a killed write left, the
// console, and the tests' fault-injection seam. The header names no system: Platform.cpp
// holds what every system shares, and one file per system (PlatformPosix.cpp,
// PlatformWindows.cpp) makes the calls. Nothing here throws, and every failure comes back
// with the system's reason, for the caller's one line on standard error
// (reportFileFailure).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Paths and the UTF-8 text the program reads and prints (its command line, SDL's names,
// its lines). A path's own narrow text is not UTF-8 everywhere (on Windows it is the
// system's code page), so paths never go through it.
inline std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
inline std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Seconds since a fixed point (on Linux the system's uptime); never jumps with the
// wall clock.
double uptimeSeconds();

// Why a file could not be read, as the game must take it: `absent` means there is no file
// to lose (the game creates one), `unreadable` that one is there but cannot be read (the
// game reports it and writes nothing over it).
enum class ReadFailure { absent, unreadable };

// The one mapping from a system error to that answer. Only "no such file" (ENOENT) and "a
// part of the path is not a directory" (ENOTDIR: a file stands where a directory should,
// so nothing can be below it) are absent; everything else (a directory in the file's
// place, no permission, an input/output error, too many open files...) is unreadable.
ReadFailure readFailureOf(std::error_code error);

struct FileRead {
    std::optional<ReadFailure> failure; // none: the bytes are the whole file
    std::string reason;                 // with a failure: why, in the system's words
    std::vector<uint8_t> bytes;
};

// The most any data file of ours holds (Preferences is a few lines, the score file 260
// bytes); a larger file is not ours.
constexpr size_t largestDataFile = 64 * 1024;

// The whole file at `path` when it is a regular file of at most `limit` bytes. Anything
// else (a directory, a FIFO, a device, a larger file) is unreadable, found out without
// blocking and without reading more than limit + 1 bytes.
FileRead readWholeFile(const std::filesystem::path& path, size_t limit = largestDataFile);

// Replaces the file at `path` with `bytes` so that a reader sees either the old content
// or the whole new one, never a torn file: the bytes go to a temporary file beside the
// file (temporaryFor), are flushed to storage, and the temporary file is renamed over the
// old one. A symbolic link is followed, so the file it names is replaced and the link
// stays; the new file keeps the old one's permissions. False, with the reason in
// `whyNot`, the old file untouched and no temporary file left, on any failure.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                         std::string* whyNot = nullptr);

// The temporary name beside `path` that writeFileAtomically writes before its rename:
// "PATH.new-PID-N", unique among the processes that run now.
std::filesystem::path temporaryFor(const std::filesystem::path& path);

// The temporary files of writeFileAtomically in `directory` that a process left when it
// was killed mid-write (its own no longer runs), removed.
void removeStaleTemporaries(const std::filesystem::path& directory);

// A file open for writing: the descriptor, or the error (std::errc::file_exists when it
// had to be new and something has the name already).
struct NewFile {
    int descriptor = -1;
    std::error_code error;
};
// A file made for writing that did not exist before (O_EXCL).
NewFile createNewFile(const std::filesystem::path& path);
// The same, or with `replace` a file that is there, as it is (emptyFile empties it once
// it is to be written); a FIFO or anything else that could make the open or a write wait
// is never opened (std::errc::invalid_argument), but a character device that never waits
// (/dev/null, /dev/full) is.
NewFile openForWriting(const std::filesystem::path& path, bool replace);
// A regular file's bytes all gone; anything else is left as it is.
std::error_code emptyFile(int descriptor);
// Writes all the bytes at the file's end and lets them go to storage in the system's own
// time; the error of the first failed write.
std::error_code appendToFile(int descriptor, std::span<const uint8_t> bytes);
std::error_code closeFile(int descriptor);

// A run's hold on its own recording, for as long as the file is open (the system lets it
// go when the process ends, however it ends), and the question another run asks of it.
void holdWhileOpen(int descriptor);
// `path` is a regular file another open file holds (holdWhileOpen); never blocks, false
// for what is not a regular file, and true in doubt (a file there that cannot be opened).
bool heldByAnother(const std::filesystem::path& path);

// Readies the base of the per-user data directory that SDL names (SDL_GetPrefPath) by
// the system's rule: on POSIX the XDG rule's (dataHome), put in XDG_DATA_HOME since SDL
// takes that as it is, even empty or relative; on Windows SDL's own %APPDATA%. Why there
// is none to be had, or nothing.
std::optional<std::string> readyDataHome();

// The calendar time `t` in the local time zone.
std::tm localTime(std::time_t t);

// Standard output and error of a program started from a console: on Windows, where the
// program is a windowed one that opens no console of its own, they go to the console it
// was started from, when they are not redirected; elsewhere there is nothing to do.
void useStartingConsole();

// The one line on standard error for a file operation that failed:
// "kiv-tesmarok: PATH: cannot be ACTION: REASON".
void reportFileFailure(const std::filesystem::path& path, const char* action,
                       const std::string& reason);

// One writer at a time on a directory, among the threads of this process and among
// processes: a lock on a lock file in it, made on first use. A lock file that cannot be
// made or locked (a read-only directory, a file system without locks) is said once on
// standard error, and the holders then go on unlocked: the write that follows fails or
// works on its own. A lock that another program keeps (a backup tool, a stuck process)
// is waited for `patience` seconds at most, trying again and again without blocking;
// then it is said once, on standard error and through lockedByAnother() in the window's
// title, and the holders go on without it, each trying once only until it is free again.
class DirectoryLock {
public:
    static constexpr double usualPatience = 1.5;

    explicit DirectoryLock(std::filesystem::path lockFile, double patience = usualPatience);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Held while it lives: the directory's files may be read, merged and written.
    class Hold {
    public:
        explicit Hold(DirectoryLock& lock);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        DirectoryLock& lock;
        std::unique_lock<std::mutex> threads;
        bool locked = false; // the file lock is ours
    };

    // From now on no hold of any lock waits: for the quit, which never waits on a lock.
    static void stopWaiting();
    // Some lock of this process was found kept by another program, and went without.
    static bool lockedByAnother();

private:
    enum class Attempt { locked, keptByAnother, failed };
    bool lockFile();   // under `threads`
    void unlockFile(); // under `threads`
    // The system's part: the lock file opened once, and one try that never blocks; a
    // failure leaves the system's reason in `whyNot`.
    bool openLockFile(std::string& whyNot);
    Attempt tryLock(std::string& whyNot);
    // Tries again and again until the lock is ours, it fails, or the patience is over.
    Attempt waitForFile(std::string& whyNot);
    void warn(const std::string& reason);
    void warnKept();

    const std::filesystem::path file;
    const double patience;
    std::mutex threads;  // the threads of this process, one at a time
    int descriptor = -1; // the open lock file, kept for the life of the lock
    bool warned = false; // the one line said
    bool kept = false;   // the last hold found it kept by another and went without
};

// The fault-injection seam of the tests: the file layer's system calls by name, and a
// failure to give the nth of one kind. A player's program never sets one.
enum class SystemCall { open, write, fsync, rename, lock };
struct InjectedFault {
    SystemCall call = SystemCall::open;
    int64_t nth = 1; // counted from the injection, from 1
    std::errc error = std::errc::io_error;
};
// From now on the fault's call fails once, as said; none turns it off. The count of each
// kind of call starts again at 0.
void injectFault(std::optional<InjectedFault> fault);
// How many calls of the kind were made since the last injection.
int64_t systemCallsMade(SystemCall call);
// Asked by the system's file before each call of the kind: the error to fail it with.
std::optional<std::errc> injectedFailure(SystemCall call);

// DirectoryLock::stopWaiting() was called: no lock waits any more.
bool stoppedWaiting();

// This process's number, and whether the process of a number still runs.
int64_t currentProcess();
bool processRuns(int64_t process);
