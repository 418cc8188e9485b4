// PlatformWindows.cpp — the platform layer on Windows: bounded reads, atomic replacement
// (ReplaceFileW, MoveFileExW), new files, appends, the directory lock and the recording's
// hold (LockFileEx), the local time, the processes and the console, through the Win32
// calls with wide-character paths, so that a user named "Zoë" or "李" has a data
// directory that works. Failures come back as error codes, never as exceptions. Every
// open, write, flush, replacement and lock goes through one wrapper here, which the
// tests' injected fault can make fail, as on POSIX.
#include "app/Platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// An injected fault's error, as a last error of the program's own (bit 29 marks those):
// the portable code it names.
constexpr DWORD injectedMark = 0x20000000;

// The errors the game tells apart, as the portable codes readFailureOf and the callers
// compare with; every other one keeps the system's code and its text.
std::error_code errorOf(DWORD code) {
    if (code & injectedMark)
        return std::make_error_code(static_cast<std::errc>(code & ~injectedMark));
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_DIRECTORY:
        return std::make_error_code(std::errc::not_a_directory);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return std::make_error_code(std::errc::file_exists);
    case ERROR_ACCESS_DENIED:
        return std::make_error_code(std::errc::permission_denied);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return std::make_error_code(std::errc::device_or_resource_busy);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::make_error_code(std::errc::no_space_on_device);
    default:
        return std::error_code(static_cast<int>(code), std::system_category());
    }
}

std::error_code lastError() { return errorOf(GetLastError()); }

// The system's own words for a code of its own, in UTF-8 (in the user's language).
std::string systemText(int code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words(text != nullptr ? text : L"", length);
    LocalFree(text);
    while (!words.empty() &&
           (words.back() == L'\n' || words.back() == L'\r' || words.back() == L'.'))
        words.pop_back();
    if (words.empty()) return "system error " + std::to_string(code);
    return utf8Of(std::filesystem::path(words));
}

std::string reasonOf(std::error_code error) {
    return error.category() == std::system_category() ? systemText(error.value()) : error.message();
}

// True when the tests' injected fault fails this call; the last error then holds its
// error. An interruption, which the fault may give though Windows' calls have none, is
// tried again as on POSIX.
bool failedByFault(SystemCall call) {
    for (;;) {
        const std::optional<std::errc> error = injectedFailure(call);
        if (error == std::errc::interrupted) continue;
        if (error) SetLastError(injectedMark | static_cast<DWORD>(*error));
        return error.has_value();
    }
}

// Closes on every path out.
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    explicit Handle(HANDLE h_) : h(h_) {}
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool open() const { return h != INVALID_HANDLE_VALUE; }
};

// Every process may read, write, rename and remove a file we have open, as on POSIX:
// another copy of the game replaces Preferences while this one reads it.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The wrapped calls.
HANDLE openFile(const std::filesystem::path& path, DWORD access, DWORD disposition,
                DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    if (failedByFault(SystemCall::open)) return INVALID_HANDLE_VALUE;
    return CreateFileW(path.c_str(), access, shareAll, nullptr, disposition, flags, nullptr);
}
bool writeSome(HANDLE file, std::span<const uint8_t> bytes, DWORD& count) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
    return !failedByFault(SystemCall::write) &&
           WriteFile(file, bytes.data(), chunk, &count, nullptr) != 0;
}
bool syncFile(HANDLE file) {
    return !failedByFault(SystemCall::fsync) && FlushFileBuffers(file) != 0;
}

// The locks take one byte far past any end a file of ours reaches, so that a locked
// file can still be read (Windows' locks keep others from the bytes they cover).
OVERLAPPED lockedByte() {
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFEu;
    at.OffsetHigh = 0x7FFFFFFFu;
    return at;
}

// An exclusive lock taken at once, or ERROR_LOCK_VIOLATION when another holds it.
bool lockOnce(HANDLE file) {
    if (failedByFault(SystemCall::lock)) return false;
    OVERLAPPED at = lockedByte();
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

FileRead unreadable(std::string reason) {
    return FileRead{ReadFailure::unreadable, std::move(reason), {}};
}

// Reads until the end, or until more than `limit` bytes came.
bool readUpTo(HANDLE file, size_t limit, std::vector<uint8_t>& bytes) {
    std::array<uint8_t, 4096> buffer;
    while (bytes.size() <= limit) {
        DWORD count = 0;
        if (!ReadFile(file, buffer.data(), buffer.size(), &count, nullptr)) return false;
        if (count == 0) return true;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + count);
    }
    return true;
}

bool writeAll(HANDLE file, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        DWORD count = 0;
        if (!writeSome(file, bytes, count)) return false;
        if (count == 0) {
            SetLastError(ERROR_HANDLE_DISK_FULL); // a write that takes nothing takes no more
            return false;
        }
        bytes = bytes.subspan(count);
    }
    return true;
}

// Writes the temporary file whole and flushes it to storage, so that the replacement
// never publishes a file whose bytes are still in memory.
std::error_code writeTemporary(const std::filesystem::path& temporary,
                               std::span<const uint8_t> bytes) {
    const Handle out(openFile(temporary, GENERIC_WRITE, CREATE_NEW));
    if (!out.open()) return lastError();
    if (!writeAll(out.h, bytes) || !syncFile(out.h)) return lastError();
    return {};
}

// ReplaceFileW keeps the old file's attributes and permissions on the new one; with no
// old file there, the temporary one is moved into its place. A folder in the file's
// place stays (as rename refuses on POSIX; Wine's ReplaceFileW would put the file there).
std::error_code replaceWith(const std::filesystem::path& target,
                            const std::filesystem::path& temporary) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::make_error_code(std::errc::is_a_directory);
    if (failedByFault(SystemCall::rename)) return lastError();
    if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr))
        return {};
    const DWORD why = GetLastError();
    if (why != ERROR_FILE_NOT_FOUND) return errorOf(why);
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return lastError();
}

} // namespace

// Opened (a directory too, so that it is told apart) and then looked at: only a file on
// a disk is read, so a device such as NUL or CON, or a pipe, never fills the memory or
// waits.
FileRead readWholeFile(const std::filesystem::path& path, size_t limit) {
    const Handle in(openFile(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    if (!in.open()) {
        const std::error_code error = lastError();
        return FileRead{readFailureOf(error), reasonOf(error), {}};
    }
    BY_HANDLE_FILE_INFORMATION facts{};
    if (GetFileType(in.h) != FILE_TYPE_DISK) return unreadable("not a regular file");
    if (!GetFileInformationByHandle(in.h, &facts)) return unreadable(reasonOf(lastError()));
    if (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return unreadable(reasonOf(std::make_error_code(std::errc::is_a_directory)));
    const uint64_t size = (uint64_t{facts.nFileSizeHigh} << 32) | facts.nFileSizeLow;
    const std::string tooLarge = "larger than " + std::to_string(limit) + " bytes";
    if (size > limit) return unreadable(tooLarge);
    FileRead read;
    if (!readUpTo(in.h, limit, read.bytes)) return unreadable(reasonOf(lastError()));
    if (read.bytes.size() > limit) return unreadable(tooLarge); // it grew meanwhile
    return read;
}

bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                         std::string* whyNot) {
    const std::filesystem::path temporary = temporaryFor(path);
    std::error_code error = writeTemporary(temporary, bytes);
    if (!error) error = replaceWith(path, temporary);
    if (!error) return true;
    DeleteFileW(temporary.c_str());
    if (whyNot != nullptr) *whyNot = reasonOf(error);
    return false;
}

namespace {

// The descriptor of the C library over an open handle, for the callers' fdopen.
NewFile descriptorOf(HANDLE file) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor >= 0) return NewFile{descriptor, {}};
    CloseHandle(file);
    return NewFile{-1, std::make_error_code(std::errc::too_many_files_open)};
}

HANDLE handleOf(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

} // namespace

NewFile createNewFile(const std::filesystem::path& path) {
    const HANDLE file = openFile(path, GENERIC_WRITE, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) return NewFile{-1, lastError()};
    return descriptorOf(file);
}

// Opened without emptying and looked at: a file on a disk, or a device that takes what
// it is given (NUL); a pipe or a console, which could make a write wait, is refused.
NewFile openForWriting(const std::filesystem::path& path, bool replace) {
    if (!replace) return createNewFile(path);
    const HANDLE file = openFile(path, GENERIC_WRITE, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return NewFile{-1, lastError()};
    const DWORD type = GetFileType(file);
    DWORD consoleMode = 0;
    const bool console = GetConsoleMode(file, &consoleMode) != 0;
    if (type != FILE_TYPE_DISK && !(type == FILE_TYPE_CHAR && !console)) {
        CloseHandle(file);
        return NewFile{-1, std::make_error_code(std::errc::invalid_argument)};
    }
    return descriptorOf(file);
}

// Only a file on a disk has bytes to lose: NUL is left as it is.
std::error_code emptyFile(int descriptor) {
    const HANDLE file = handleOf(descriptor);
    if (GetFileType(file) != FILE_TYPE_DISK) return {};
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) || !SetEndOfFile(file))
        return lastError();
    return {};
}

std::error_code appendToFile(int descriptor, std::span<const uint8_t> bytes) {
    return writeAll(handleOf(descriptor), bytes) ? std::error_code() : lastError();
}

std::error_code closeFile(int descriptor) {
    return _close(descriptor) == 0 ? std::error_code() : std::make_error_code(std::errc::io_error);
}

void holdWhileOpen(int descriptor) { lockOnce(handleOf(descriptor)); }

// In doubt (a file there that cannot be opened: another program has it open unshared,
// say), held: the caller then leaves it alone.
bool heldByAnother(const std::filesystem::path& path) {
    const Handle file(openFile(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    if (!file.open()) return lastError() != std::errc::no_such_file_or_directory;
    BY_HANDLE_FILE_INFORMATION facts{};
    if (GetFileType(file.h) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.h, &facts) ||
        (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return !lockOnce(file.h) && GetLastError() == ERROR_LOCK_VIOLATION;
}

// SDL names %APPDATA%\Kiv Tesmarok\, as Windows' rule is.
std::optional<std::string> readyDataHome() { return std::nullopt; }

std::tm localTime(std::time_t t) {
    std::tm local{};
    localtime_s(&local, &t);
    return local;
}

int64_t currentProcess() { return GetCurrentProcessId(); }

// A process that is there but another user's cannot be opened: it runs all the same.
bool processRuns(int64_t process) {
    if (process <= 0 || process > 0xFFFFFFFF) return false;
    const HANDLE opened =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
    if (opened == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD status = 0;
    const bool running = GetExitCodeProcess(opened, &status) && status == STILL_ACTIVE;
    CloseHandle(opened);
    return running;
}

// A windowed program has no console of its own: from a console its lines go to that one,
// unless the one who started it redirected them (to a file or a pipe), which they keep.
void useStartingConsole() {
    const bool outRedirected = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN;
    const bool errorRedirected = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_UNKNOWN;
    if ((outRedirected && errorRedirected) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    SetConsoleOutputCP(CP_UTF8);
    if (!outRedirected) std::freopen("CONOUT$", "w", stdout);
    if (!errorRedirected) std::freopen("CONOUT$", "w", stderr);
}

DirectoryLock::~DirectoryLock() {
    if (descriptor >= 0) _close(descriptor);
}

bool DirectoryLock::openLockFile(std::string& whyNot) {
    if (descriptor < 0) {
        const HANDLE opened =
            openFile(file, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN);
        if (opened != INVALID_HANDLE_VALUE)
            descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(opened), _O_RDWR | _O_BINARY);
    }
    if (descriptor >= 0) return true;
    whyNot = reasonOf(lastError());
    return false;
}

DirectoryLock::Attempt DirectoryLock::tryLock(std::string& whyNot) {
    if (lockOnce(handleOf(descriptor))) return Attempt::locked;
    if (GetLastError() == ERROR_LOCK_VIOLATION) return Attempt::keptByAnother;
    whyNot = reasonOf(lastError());
    return Attempt::failed;
}

void DirectoryLock::unlockFile() {
    OVERLAPPED at = lockedByte();
    UnlockFileEx(handleOf(descriptor), 0, 1, 0, &at);
}
