// PlatformPosix.cpp — the system's part of the desktop host on POSIX systems (Linux,
// macOS): bounded reads, atomic replacement, new files, the locks, the local time and
// the program's new start, through the POSIX calls so that failures come back as error
// numbers, never as exceptions.
#include "app/Platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The error the last failed system call left.
std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

std::string reasonOf(std::error_code error) { return error.message(); }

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
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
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

// A name beside `path` no other process uses now.
std::filesystem::path temporaryFor(const std::filesystem::path& path) {
    static std::atomic<int64_t> counter{0};
    std::filesystem::path temporary = path;
    temporary += ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    return temporary;
}

// Writes the temporary file whole, with the old file's permissions, and flushes it to
// storage, so that the rename never publishes a file whose bytes are still in memory.
std::error_code writeTemporary(const std::filesystem::path& temporary,
                               std::optional<mode_t> keepMode, std::span<const uint8_t> bytes) {
    Descriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.fd < 0) return lastError();
    if (keepMode && ::fchmod(out.fd, *keepMode) != 0) return lastError();
    if (!writeAll(out.fd, bytes) || ::fsync(out.fd) != 0) return lastError();
    const int fd = std::exchange(out.fd, -1);
    if (::close(fd) != 0) return lastError();
    return {};
}

} // namespace

// Opened without blocking (a FIFO with no writer would wait for one) and then looked at:
// only a regular file is read, so a device such as /dev/zero never fills the memory.
FileRead readWholeFile(const std::filesystem::path& path, size_t limit) {
    errno = 0;
    Descriptor in(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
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
    if (!error && std::rename(temporary.c_str(), target.c_str()) != 0) error = lastError();
    if (!error) return true;
    ::unlink(temporary.c_str());
    if (whyNot != nullptr) *whyNot = reasonOf(error);
    return false;
}

NewFile openForWriting(const std::filesystem::path& path, bool replace) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
    const int fd = ::open(path.c_str(), flags, 0666);
    return fd >= 0 ? NewFile{fd, {}} : NewFile{-1, lastError()};
}

void holdWhileRecording(int descriptor) { ::flock(descriptor, LOCK_EX | LOCK_NB); }

bool beingRecorded(const std::filesystem::path& path) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return file.fd >= 0 && ::flock(file.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

std::tm localTimeOf(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

// The same program file, found again through /proc (Linux).
void startAgain(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
}

void useStartingConsole() {}

DirectoryLock::~DirectoryLock() {
    if (descriptor >= 0) ::close(descriptor);
}

bool DirectoryLock::lockFile() {
    if (descriptor < 0) descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    int result = -1;
    if (descriptor >= 0) {
        do {
            result = ::flock(descriptor, LOCK_EX);
        } while (result != 0 && errno == EINTR);
    }
    if (result == 0) return true;
    if (!std::exchange(warned, true))
        std::fprintf(stderr, "kiv-tesmarok: %s: cannot be locked: %s; writing without it\n",
                     file.c_str(), std::strerror(errno));
    return false;
}

void DirectoryLock::unlockFile() { ::flock(descriptor, LOCK_UN); }
