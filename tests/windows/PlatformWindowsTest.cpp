// PlatformWindowsTest.cpp — the desktop's system calls on Windows (app/PlatformWindows.cpp),
// run under Wine by tests/windows/platform.sh in a folder whose name has letters of no
// one code page: the bounded typed reads (a missing file or folder, a folder, the NUL
// device, a file too large), the atomic replacement, new files, the recording's lock
// (held, yet the file stays readable) and the directory lock. Prints one line per failed
// check and "platform: N passed, M failed"; the exit status is the failures' count.
#include <cstdio>
#include <filesystem>
#include <fstream>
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
    size_t left = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        left += utf8Of(entry.path().filename()).find(".new-") != std::string::npos;
    expect(left == 0, "no temporary file is left");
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
    newFiles(dir);
    directoryLock(dir);
    const std::tm moment = localTime(0);
    expect(moment.tm_year == 69 || moment.tm_year == 70, "the local time of the epoch");
    std::printf("platform: %d passed, %d failed\n", passed, failed);
    return failed;
}
