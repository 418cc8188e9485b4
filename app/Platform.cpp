// Platform.cpp — reading a file whole and atomic file replacement, through the C library
// so that failures come back as error numbers, never as exceptions; the flush to storage
// is the only call that differs between POSIX systems and Windows.
#include "Platform.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
// Pushes the file's data past the C library and the system's caches, so that the rename
// below never publishes a file whose bytes are still only in memory.
bool syncToStorage(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
#if defined(_WIN32)
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

bool writeAndSync(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool synced = written && syncToStorage(file);
    const bool closed = std::fclose(file) == 0;
    return synced && closed;
}

// The error the last failed C library call left.
std::error_code lastError() { return std::error_code(errno, std::generic_category()); }
} // namespace

ReadFailure readFailureOf(std::error_code error) {
    const bool nothingThere =
        error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
    return nothingThere ? ReadFailure::absent : ReadFailure::unreadable;
}

// On Linux a directory opens for reading and fails at the first read (EISDIR); elsewhere
// it fails to open. Either way it comes out unreadable.
FileRead readWholeFile(const std::filesystem::path& path) {
    errno = 0;
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) return FileRead{readFailureOf(lastError()), {}};
    FileRead read;
    std::array<uint8_t, 4096> buffer;
    size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
        read.bytes.insert(read.bytes.end(), buffer.begin(), buffer.begin() + count);
    if (std::ferror(file) != 0) {
        read.failure = readFailureOf(lastError());
        read.bytes.clear();
    }
    std::fclose(file);
    return read;
}

double uptimeSeconds() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceStart).count();
}

bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::filesystem::path temporary = path;
    temporary += ".new";
    std::error_code error;
    if (!writeAndSync(temporary, bytes)) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}
