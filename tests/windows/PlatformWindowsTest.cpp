// PlatformWindowsTest.cpp — the desktop's system calls on Windows (app/PlatformWindows.cpp),
// run under Wine by tests/windows/platform.sh in a folder whose name has letters of no
// one code page: the bounded typed reads (a missing file or folder, a folder, the NUL
// device, a file too large), the atomic replacement and the injected faults' failures of
// it, new files (a --record file emptied only when the run records), the recording's
// lock (held, yet the file stays readable; a file another program keeps shut counts as
// held), the directory lock (its bounded wait on a lock kept, an injected failure said
// once), the temporaries of dead writers removed, and the data directory that needs no
// HOME. Prints one line per failed check and "platform: N passed, M failed"; the exit
// status is the failures' count.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Platform.h"

namespace fs = std::filesystem;

namespace {

int passed = 0;
int failed = 0;

void expect(bool holds, const std::string& what) {
    if (holds) {
        ++passed;
        return;
    }
    ++failed;
    std::printf("FAIL: %s\n", what.c_str());
}

void put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string text(const FileRead& read) { return std::string(read.bytes.begin(), read.bytes.end()); }

std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

size_t temporariesIn(const fs::path& dir) {
    size_t left = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        left += utf8Of(entry.path().filename()).find(".new-") != std::string::npos;
    return left;
}

// What `run` says on standard error, caught in `file`.
std::string saidBy(const fs::path& file, const std::function<void()>& run) {
    std::fflush(stderr);
    const int console = _dup(_fileno(stderr));
    _wfreopen(file.c_str(), L"wb", stderr);
    run();
    std::fflush(stderr);
    _dup2(console, _fileno(stderr));
    _close(console);
    std::stringstream said;
    said << std::ifstream(file, std::ios::binary).rdbuf();
    return said.str();
}

void typedReads(const fs::path& dir) {
    put(dir / "small", "Zoom=2\n");
    put(dir / "large", std::string(largestDataFile + 1, 'x'));
    fs::create_directory(dir / "folder");
    struct Case {
        fs::path path;
        std::optional<ReadFailure> failure;
        std::string reasonHas;
    };
    const Case cases[] = {
        {dir / "small", std::nullopt, ""},
        {dir / "missing", ReadFailure::absent, ""},
        {dir / "no-folder" / "file", ReadFailure::absent, ""},
        {dir / "folder", ReadFailure::unreadable, "directory"},
        {"NUL", ReadFailure::unreadable, "not a regular file"},
        {dir / "large", ReadFailure::unreadable, "larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        const FileRead read = readWholeFile(c.path);
        const std::string name = utf8Of(c.path);
        expect(read.failure == c.failure, name + ": the read's failure");
        expect(read.reason.find(c.reasonHas) != std::string::npos,
               name + ": reason \"" + read.reason + "\"");
    }
    expect(text(readWholeFile(dir / "small")) == "Zoom=2\n", "the small file's bytes");
}

void replacement(const fs::path& dir) {
    const fs::path file = dir / "Preferences";
    expect(writeFileAtomically(file, bytesOf("one\n")), "a new file is written");
    expect(writeFileAtomically(file, bytesOf("two\n")), "an old file is replaced");
    expect(text(readWholeFile(file)) == "two\n", "the replaced file holds the new bytes");
    std::string whyNot;
    fs::create_directory(dir / "taken");
    expect(!writeFileAtomically(dir / "taken", bytesOf("x"), &whyNot) && !whyNot.empty(),
           "a folder in the file's place is not replaced, and says why");
    expect(temporariesIn(dir) == 0, "no temporary file is left");
}

// Each call of the replacement failed in turn through the tests' seam: the old file
// whole, the reason the injected error's, no temporary left; an interruption is tried
// again and the write arrives.
void replacementFaults(const fs::path& dir) {
    struct Case {
        SystemCall call;
        std::errc error;
        bool arrives;
        const char* what;
    };
    const Case cases[] = {
        {SystemCall::open, std::errc::permission_denied, false, "the temporary's open"},
        {SystemCall::write, std::errc::no_space_on_device, false, "the write"},
        {SystemCall::fsync, std::errc::io_error, false, "the flush"},
        {SystemCall::rename, std::errc::permission_denied, false, "the replacement"},
        {SystemCall::write, std::errc::interrupted, true, "an interrupted write"},
    };
    const fs::path file = dir / "KTscores";
    for (const Case& c : cases) {
        put(file, "old");
        std::string whyNot;
        injectFault(InjectedFault{c.call, 1, c.error});
        const bool written = writeFileAtomically(file, bytesOf("new"), &whyNot);
        injectFault(std::nullopt);
        const std::string name = std::string(c.what) + " failed: ";
        expect(written == c.arrives, name + "the write's answer");
        expect(text(readWholeFile(file)) == (c.arrives ? "new" : "old"), name + "the file");
        expect(c.arrives || whyNot == std::make_error_code(c.error).message(),
               name + "reason \"" + whyNot + "\"");
        expect(temporariesIn(dir) == 0, name + "no temporary file is left");
    }
}

void newFiles(const fs::path& dir) {
    const NewFile made = createNewFile(dir / "run.ktreplay");
    expect(made.descriptor >= 0, "a new file is made");
    const NewFile again = createNewFile(dir / "run.ktreplay");
    expect(again.descriptor < 0 && again.error == std::errc::file_exists,
           "a name taken is refused");
    const NewFile replaced = openForWriting(dir / "run.ktreplay", true);
    expect(replaced.descriptor >= 0, "--overwrite opens a file that is there");

    // The recording's lock: held while written, the file still readable, gone at the close.
    std::FILE* out = ::fdopen(made.descriptor, "wb");
    holdWhileOpen(made.descriptor);
    std::fputs("recorded", out);
    std::fflush(out);
    expect(heldByAnother(dir / "run.ktreplay"), "a recording held is being recorded");
    expect(text(readWholeFile(dir / "run.ktreplay")) == "recorded", "a recording held can be read");
    std::fclose(out);
    expect(!heldByAnother(dir / "run.ktreplay"), "a recording closed is not being recorded");
    std::fclose(::fdopen(replaced.descriptor, "wb"));

    // A --record file that may be replaced keeps its bytes until the run records.
    put(dir / "old.ktreplay", "an old run");
    const NewFile old = openForWriting(dir / "old.ktreplay", true);
    expect(text(readWholeFile(dir / "old.ktreplay")) == "an old run",
           "--overwrite's open leaves the old recording whole");
    expect(!emptyFile(old.descriptor) && readWholeFile(dir / "old.ktreplay").bytes.empty(),
           "the old recording is emptied once the run records");
    closeFile(old.descriptor);
    const NewFile nowhere = openForWriting("NUL", true);
    expect(nowhere.descriptor >= 0 && !emptyFile(nowhere.descriptor),
           "NUL is opened and left as it is");
    closeFile(nowhere.descriptor);

    // What another program keeps shut is held (the run leaves it alone); a missing file
    // and a folder are not.
    put(dir / "shut.ktreplay", "recorded");
    const HANDLE shut = CreateFileW((dir / "shut.ktreplay").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    expect(heldByAnother(dir / "shut.ktreplay"), "a file another program keeps shut is held");
    CloseHandle(shut);
    expect(!heldByAnother(dir / "gone.ktreplay"), "a missing recording is not held");
    expect(!heldByAnother(dir / "folder"), "a folder is not held");
}

// Another process's try (heldByAnother's) finds the lock taken while it is held, and a
// second lock on the file, as another copy of the game has, holds it after the first.
void directoryLock(const fs::path& dir) {
    DirectoryLock lock(dir / ".lock");
    {
        const DirectoryLock::Hold hold(lock);
        expect(heldByAnother(dir / ".lock"), "the lock file is locked while held");
    }
    expect(!heldByAnother(dir / ".lock"), "the lock file is free once let go");
    DirectoryLock second(dir / ".lock");
    std::thread([&] {
        const DirectoryLock::Hold hold(second);
        expect(heldByAnother(dir / ".lock"), "a second lock on the file holds it");
    }).join();
}

// A lock another program keeps is waited for its patience and then gone without, said
// once; once it is free it is taken again at the first try. An injected failure of the
// lock is said once too, and the hold goes on unlocked.
void keptLock(const fs::path& dir) {
    DirectoryLock keeper(dir / ".kept");
    std::mutex m;
    std::condition_variable changed;
    bool holding = false;
    bool letGo = false;
    std::thread other([&] {
        const DirectoryLock::Hold hold(keeper);
        std::unique_lock<std::mutex> guard(m);
        holding = true;
        changed.notify_all();
        changed.wait(guard, [&] { return letGo; });
    });
    {
        std::unique_lock<std::mutex> guard(m);
        changed.wait(guard, [&] { return holding; });
    }
    DirectoryLock waiting(dir / ".kept", 0.2);
    const auto start = std::chrono::steady_clock::now();
    const std::string said = saidBy(dir / "said", [&] { const DirectoryLock::Hold hold(waiting); });
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    expect(waited >= 0.2,
           "a kept lock is waited for its patience (" + std::to_string(waited) + " s)");
    expect(DirectoryLock::lockedByAnother(), "a kept lock is known to be kept");
    expect(said.find("locked by another program for more than 0.2 s; going on without the lock") !=
               std::string::npos,
           "a kept lock is said: \"" + said + "\"");
    {
        std::lock_guard<std::mutex> guard(m);
        letGo = true;
    }
    changed.notify_all();
    other.join();
    {
        const DirectoryLock::Hold hold(waiting);
        expect(heldByAnother(dir / ".kept"), "a lock let go is taken again");
    }

    DirectoryLock failing(dir / ".failing");
    injectFault(InjectedFault{SystemCall::lock, 1, std::errc::io_error});
    const std::string failed = saidBy(dir / "said", [&] {
        const DirectoryLock::Hold hold(failing);
        expect(!heldByAnother(dir / ".failing"), "a lock that failed goes on unlocked");
    });
    injectFault(std::nullopt);
    const std::string line =
        ": cannot be locked: " + std::make_error_code(std::errc::io_error).message() +
        "; writing without it\n";
    expect(failed.size() > line.size() && failed.ends_with(line) &&
               failed.find('\n') == failed.size() - 1,
           "a lock that failed is said in one line: \"" + failed + "\"");
}

// Only the temporaries of writers that no longer run go: this process's stays, as do a
// name of another shape and a folder.
void staleTemporaries(const fs::path& dir) {
    const fs::path here = dir / "stale";
    fs::create_directory(here);
    const std::string mine = "Preferences.new-" + std::to_string(currentProcess()) + "-1";
    put(here / "KTscores.new-2147483640-1", "left by a killed run");
    put(here / mine, "being written");
    put(here / "notes.new-x-1", "another program's");
    fs::create_directory(here / "old.new-2147483640-2");
    removeStaleTemporaries(here);
    expect(!fs::exists(here / "KTscores.new-2147483640-1"), "a dead writer's temporary goes");
    expect(fs::exists(here / mine), "this process's temporary stays");
    expect(fs::exists(here / "notes.new-x-1"), "a name of another shape stays");
    expect(fs::is_directory(here / "old.new-2147483640-2"), "a folder stays");
}

// SDL names %APPDATA%'s folder: no HOME or XDG_DATA_HOME is needed, as none is set on
// Windows.
void dataHomeWithoutHome() {
    _putenv("HOME=");
    _putenv("XDG_DATA_HOME=");
    const std::optional<std::string> none = readyDataHome();
    expect(!none, "a data directory without HOME: " + none.value_or(""));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: test_platform_windows DIR\n");
        return 2;
    }
    const fs::path dir = pathFromUtf8(argv[1]) / pathFromUtf8("Zoë李");
    fs::remove_all(dir);
    fs::create_directories(dir);
    typedReads(dir);
    replacement(dir);
    replacementFaults(dir);
    newFiles(dir);
    directoryLock(dir);
    keptLock(dir);
    staleTemporaries(dir);
    dataHomeWithoutHome();
    const std::tm moment = localTime(0);
    expect(moment.tm_year == 69 || moment.tm_year == 70, "the local time of the epoch");
    std::printf("platform: %d passed, %d failed\n", passed, failed);
    return failed;
}
