// PlatformPosix.cpp — the platform layer on a POSIX system: bounded reads, atomic
// replacement, new files, appends, the directory lock and the recording's hold, the XDG
// rule's data directory, through the POSIX calls so that failures come back as error
// numbers, never as exceptions. Every open, write, fsync, rename and flock goes through
// one wrapper here, which the tests' injected fault can make fail.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/Environment.h"
#include "app/Platform.h"

namespace {

// The error the last failed system call left.
std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

std::string reasonOf(std::error_code error) { return error.message(); }

// True when the tests' injected fault fails this call; errno then holds its error.
bool failedByFault(SystemCall call) {
    const std::optional<std::errc> error = injectedFailure(call);
    if (error) errno = static_cast<int>(*error);
    return error.has_value();
}

// The wrapped calls. An interrupted call (EINTR) is made again: a signal that came
// meanwhile is no failure of the file.
int openFile(const char* path, int flags, mode_t mode = 0) {
    for (;;) {
        const int fd = failedByFault(SystemCall::open) ? -1 : ::open(path, flags, mode);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}
ssize_t writeSome(int fd, const void* bytes, size_t count) {
    return failedByFault(SystemCall::write) ? -1 : ::write(fd, bytes, count);
}
int syncFile(int fd) {
    for (;;) {
        const int result = failedByFault(SystemCall::fsync) ? -1 : ::fsync(fd);
        if (result == 0 || errno != EINTR) return result;
    }
}
int renameFile(const char* from, const char* to) {
    for (;;) {
        const int result = failedByFault(SystemCall::rename) ? -1 : std::rename(from, to);
        if (result == 0 || errno != EINTR) return result;
    }
}
int lockOnce(int fd, int operation) {
    for (;;) {
        const int result = failedByFault(SystemCall::lock) ? -1 : ::flock(fd, operation);
        if (result == 0 || errno != EINTR) return result;
    }
}

// Closes on every path out.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int fd_) : fd(fd_) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

FileRead unreadable(std::string reason) {
    return FileRead{ReadFailure::unreadable, std::move(reason), {}};
}

// Reads until the end, or until more than `limit` bytes came.
bool readUpTo(int fd, size_t limit, std::vector<uint8_t>& bytes) {
    std::array<uint8_t, 4096> buffer;
    while (bytes.size() <= limit) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) return true;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + count);
    }
    return true;
}

bool writeAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = writeSome(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) {
            errno = ENOSPC; // a write that takes nothing will never take the rest
            return false;
        }
        bytes = bytes.subspan(static_cast<size_t>(count));
    }
    return true;
}

// The file a path names once its symbolic links are followed; the path itself when it
// is none, or when the links go round (the rename then replaces the link).
std::filesystem::path followLinks(std::filesystem::path path) {
    constexpr int mostLinks = 40; // as the system allows in one path
    for (int n = 0; n < mostLinks; ++n) {
        std::error_code error;
        if (!std::filesystem::is_symlink(path, error)) return path;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// Writes the temporary file whole, with the old file's permissions, and flushes it to
// storage, so that the rename never publishes a file whose bytes are still in memory.
std::error_code writeTemporary(const std::filesystem::path& temporary,
                               std::optional<mode_t> keepMode, std::span<const uint8_t> bytes) {
    Descriptor out(openFile(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.fd < 0) return lastError();
    if (keepMode && ::fchmod(out.fd, *keepMode) != 0) return lastError();
    if (!writeAll(out.fd, bytes) || syncFile(out.fd) != 0) return lastError();
    const int fd = std::exchange(out.fd, -1);
    if (::close(fd) != 0) return lastError();
    return {};
}

} // namespace

// Opened without blocking (a FIFO with no writer would wait for one) and then looked at:
// only a regular file is read, so a device such as /dev/zero never fills the memory.
FileRead readWholeFile(const std::filesystem::path& path, size_t limit) {
    errno = 0;
    Descriptor in(openFile(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.fd < 0) {
        const std::error_code error = lastError();
        return FileRead{readFailureOf(error), reasonOf(error), {}};
    }
    struct stat facts {};
    if (::fstat(in.fd, &facts) != 0) return unreadable(reasonOf(lastError()));
    if (S_ISDIR(facts.st_mode))
        return unreadable(reasonOf(std::make_error_code(std::errc::is_a_directory)));
    if (!S_ISREG(facts.st_mode)) return unreadable("not a regular file");
    const std::string tooLarge = "larger than " + std::to_string(limit) + " bytes";
    if (facts.st_size < 0 || static_cast<uint64_t>(facts.st_size) > limit)
        return unreadable(tooLarge);
    FileRead read;
    if (!readUpTo(in.fd, limit, read.bytes)) return unreadable(reasonOf(lastError()));
    if (read.bytes.size() > limit) return unreadable(tooLarge); // it grew meanwhile
    return read;
}

bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                         std::string* whyNot) {
    const std::filesystem::path target = followLinks(path);
    struct stat old {};
    std::optional<mode_t> keepMode;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) keepMode = old.st_mode & 07777;
    const std::filesystem::path temporary = temporaryFor(target);
    std::error_code error = writeTemporary(temporary, keepMode, bytes);
    if (!error && renameFile(temporary.c_str(), target.c_str()) != 0) error = lastError();
    if (!error) return true;
    ::unlink(temporary.c_str());
    if (whyNot != nullptr) *whyNot = reasonOf(error);
    return false;
}

NewFile createNewFile(const std::filesystem::path& path) {
    const int fd = openFile(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0 ? NewFile{fd, {}} : NewFile{-1, lastError()};
}

// Opened without blocking and without emptying, and looked at: a FIFO would wait for a
// reader (or a writer) and is refused, as is anything but a regular file or a character
// device that never waits (/dev/null, /dev/full).
NewFile openForWriting(const std::filesystem::path& path, bool replace) {
    if (!replace) return createNewFile(path);
    const int fd = openFile(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ENXIO) // a FIFO without a reader
        return NewFile{-1, std::make_error_code(std::errc::invalid_argument)};
    if (fd < 0) return NewFile{-1, lastError()};
    Descriptor opened(fd);
    struct stat facts {};
    if (::fstat(fd, &facts) != 0) return NewFile{-1, lastError()};
    if (!S_ISREG(facts.st_mode) && !S_ISCHR(facts.st_mode))
        return NewFile{-1, std::make_error_code(std::errc::invalid_argument)};
    if (::fcntl(fd, F_SETFL, 0) != 0) return NewFile{-1, lastError()};
    return NewFile{std::exchange(opened.fd, -1), {}};
}

std::error_code emptyFile(int descriptor) {
    struct stat facts {};
    if (::fstat(descriptor, &facts) != 0) return lastError();
    if (S_ISREG(facts.st_mode) && ::ftruncate(descriptor, 0) != 0) return lastError();
    return {};
}

std::error_code appendToFile(int descriptor, std::span<const uint8_t> bytes) {
    return writeAll(descriptor, bytes) ? std::error_code() : lastError();
}

std::error_code closeFile(int descriptor) {
    return ::close(descriptor) == 0 ? std::error_code() : lastError();
}

void holdWhileOpen(int descriptor) { lockOnce(descriptor, LOCK_EX | LOCK_NB); }

// In doubt (a file there that cannot be opened), held: the caller then leaves it alone.
bool heldByAnother(const std::filesystem::path& path) {
    const Descriptor file(openFile(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) return errno != ENOENT;
    struct stat facts {};
    if (::fstat(file.fd, &facts) != 0 || !S_ISREG(facts.st_mode)) return false;
    return lockOnce(file.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

std::optional<std::string> readyDataHome() {
    const std::optional<std::filesystem::path> home =
        dataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!home) return "neither XDG_DATA_HOME nor HOME is an absolute path";
    if (::setenv("XDG_DATA_HOME", home->c_str(), 1) != 0) return reasonOf(lastError());
    return std::nullopt;
}

std::tm localTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

void useStartingConsole() {}

int64_t currentProcess() { return ::getpid(); }

// Signal 0 only asks: EPERM means the process is there but another user's.
bool processRuns(int64_t process) {
    if (process <= 0 || process != static_cast<pid_t>(process)) return false;
    return ::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

DirectoryLock::~DirectoryLock() {
    if (descriptor >= 0) ::close(descriptor);
}

bool DirectoryLock::openLockFile(std::string& whyNot) {
    if (descriptor < 0) descriptor = openFile(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor >= 0) return true;
    whyNot = reasonOf(lastError());
    return false;
}

DirectoryLock::Attempt DirectoryLock::tryLock(std::string& whyNot) {
    if (lockOnce(descriptor, LOCK_EX | LOCK_NB) == 0) return Attempt::locked;
    if (errno == EWOULDBLOCK) return Attempt::keptByAnother;
    whyNot = reasonOf(lastError());
    return Attempt::failed;
}

void DirectoryLock::unlockFile() { ::flock(descriptor, LOCK_UN); }
