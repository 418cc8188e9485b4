// PreferencesTest.cpp — the settings file, reading files whole and replacing them
// atomically.
#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "app/AppHost.h"
#include "app/Platform.h"
#include "app/Preferences.h"
#include "host/SpeakerVolume.h"
#include "support/TempDirectory.h"
#include "support/WholeFile.h"

namespace {
std::span<const uint8_t> bytesOf(const std::string& text) {
    return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
} // namespace

TEST(Preferences, ValuesSurviveARestart) {
    TempDirectory dir;
    const auto file = dir.path / "Preferences";
    {
        Preferences prefs(file);
        EXPECT_EQ(prefs.integer("Zoom"), std::nullopt) << "a first start has no values";
        prefs.setInteger("Zoom", 1);
        prefs.setInteger("SpeakerVolume", 0);
        prefs.setInteger("Zoom", 2);
    }
    Preferences again(file);
    EXPECT_EQ(again.integer("Zoom"), 2);
    EXPECT_EQ(again.integer("SpeakerVolume"), 0);
    EXPECT_EQ(wholeFile(file), "SpeakerVolume=0\nZoom=2\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{".lock", "Preferences"}))
        << "no temporary file left";
}

TEST(Preferences, AValueThatIsNotAnIntegerCountsAsAbsent) {
    TempDirectory dir;
    const auto file = dir.path / "Preferences";
    TempDirectory::write(file, "Zoom=two\nSpeakerVolume=12\r\nnonsense\n=3\nEmpty=\nNegative=-4\n");
    Preferences prefs(file);
    EXPECT_EQ(prefs.integer("Zoom"), std::nullopt);
    EXPECT_EQ(prefs.integer("SpeakerVolume"), 12) << "stored values are not limited";
    EXPECT_EQ(prefs.integer("Empty"), std::nullopt);
    EXPECT_EQ(prefs.integer("Negative"), -4);
    EXPECT_EQ(Preferences::parse("nonsense\n=3\n").size(), 0u);
    // What is written reads back the same: a value never ends in a carriage return.
    EXPECT_EQ(Preferences::parse("Zoom=2\r\r\n").at("Zoom"), "2");
}

TEST(Preferences, AFileThatCannotBeWrittenKeepsTheValueForThisRun) {
    TempDirectory dir;
    TempDirectory::write(dir.path / "blocker", "a file where the directory should be");
    Preferences prefs(dir.path / "blocker" / "Preferences");
    prefs.setInteger("Zoom", 1);
    EXPECT_EQ(prefs.integer("Zoom"), 1);
}

// Neither the constructor nor a write throws, and the game gets its default volume.
TEST(Preferences, ADirectoryInPlaceOfTheFileKeepsTheDefaults) {
    TempDirectory dir;
    const auto file = dir.path / "Preferences";
    std::filesystem::create_directories(file);
    TempDirectory::write(file / "inside", "Zoom=1\n");
    Preferences prefs(file);
    EXPECT_EQ(prefs.integer("Zoom"), std::nullopt);
    AppHost host(dir.path, prefs);
    EXPECT_EQ(host.soundVolume(), SpeakerVolume::standard);
    host.setSoundVolume(3);
    EXPECT_EQ(host.soundVolume(), 3) << "kept for this run";
    prefs.flush(); // the write has been tried
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_EQ(wholeFile(file / "inside"), "Zoom=1\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{".lock", "Preferences"}))
        << "no temporary file left";
}

TEST(ReadFailure, OnlyNoFileThereIsAbsent) {
    struct Case {
        std::error_code error;
        ReadFailure expected;
    };
    const auto generic = [](int e) { return std::error_code(e, std::generic_category()); };
    const Case cases[] = {
        {generic(ENOENT), ReadFailure::absent},
        {std::error_code(ENOENT, std::system_category()), ReadFailure::absent},
        {generic(ENOTDIR), ReadFailure::absent}, // a file where a directory of the path should be
        {generic(EISDIR), ReadFailure::unreadable},
        {generic(EACCES), ReadFailure::unreadable},
        {generic(EPERM), ReadFailure::unreadable},
        {generic(EIO), ReadFailure::unreadable},
        {generic(ELOOP), ReadFailure::unreadable},
        {generic(ENAMETOOLONG), ReadFailure::unreadable},
        {generic(EMFILE), ReadFailure::unreadable},
        {generic(ENOMEM), ReadFailure::unreadable},
        {generic(0), ReadFailure::unreadable}, // a failure that left no error number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.message());
        EXPECT_EQ(readFailureOf(c.error), c.expected);
    }
}

TEST(ReadWholeFile, TellsAbsentFromUnreadable) {
    TempDirectory dir;
    TempDirectory::write(dir.path / "file", std::string("a\0b", 3));
    TempDirectory::write(dir.path / "empty", "");
    TempDirectory::write(dir.path / "blocker", "a file where a directory should be");
    std::filesystem::create_directories(dir.path / "directory" / "inside");
    // Reading this process's memory at address 0 fails with an input/output error, even
    // for root, for whom no permission stops a read.
    const bool haveMemory = std::filesystem::exists("/proc/self/mem");
    if (haveMemory) std::filesystem::create_symlink("/proc/self/mem", dir.path / "failing");
    struct Case {
        std::string name;
        std::optional<ReadFailure> failure;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"file", std::nullopt, {'a', 0, 'b'}},      {"empty", std::nullopt, {}},
        {"missing", ReadFailure::absent, {}},       {"blocker/below", ReadFailure::absent, {}},
        {"directory", ReadFailure::unreadable, {}},
    };
    if (haveMemory) cases.push_back({"failing", ReadFailure::unreadable, {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileRead read = readWholeFile(dir.path / c.name);
        EXPECT_EQ(read.failure, c.failure);
        EXPECT_EQ(read.bytes, c.bytes);
    }
}

TEST(AtomicWrite, ReplacesTheWholeFileAndLeavesNoTemporary) {
    TempDirectory dir;
    const auto file = dir.path / "KTscores";
    ASSERT_TRUE(writeFileAtomically(file, bytesOf("first, longer content")));
    ASSERT_TRUE(writeFileAtomically(file, bytesOf("second")));
    EXPECT_EQ(wholeFile(file), "second");
    ASSERT_TRUE(writeFileAtomically(file, bytesOf("")));
    EXPECT_EQ(wholeFile(file), "");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"KTscores"});
}

TEST(AtomicWrite, AFailureLeavesTheOldFileAndNoTemporary) {
    TempDirectory dir;
    EXPECT_FALSE(writeFileAtomically(dir.path / "missing" / "KTscores", bytesOf("x")));
    // The target is a directory: the rename fails after the temporary was written.
    std::filesystem::create_directories(dir.path / "KTscores" / "inside");
    EXPECT_FALSE(writeFileAtomically(dir.path / "KTscores", bytesOf("x")));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"KTscores"});
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "KTscores"));
}

namespace {
// A writer that holds every write until the test opens it, and keeps what it was given.
struct HeldWriter {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::vector<std::string> texts;

    bool write(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
        std::unique_lock<std::mutex> guard(lock);
        opened.wait(guard, [&] { return open; });
        texts.emplace_back(bytes.begin(), bytes.end());
        guard.unlock();
        return writeFileAtomically(path, bytes);
    }
    void release() {
        {
            std::lock_guard<std::mutex> guard(lock);
            open = true;
        }
        opened.notify_all();
    }
};
} // namespace

TEST(Preferences, SettingAValueNeverWaitsForTheDiskAndTheFileEndsWithTheLastValue) {
    TempDirectory dir;
    const auto file = dir.path / "Preferences";
    HeldWriter held;
    {
        Preferences prefs(file,
                          [&](const auto& path, auto bytes) { return held.write(path, bytes); });
        // With the disk held, every change still returns and reads back at once; were
        // one to wait for its write, the test would never get to the release.
        for (int64_t volume = 0; volume <= 7; ++volume) {
            prefs.setInteger("SpeakerVolume", volume);
            EXPECT_EQ(prefs.integer("SpeakerVolume"), volume);
        }
        prefs.setInteger("Zoom", 1);
        EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is written while the disk is held";
        held.release();
        prefs.flush();
        EXPECT_EQ(wholeFile(file), "SpeakerVolume=7\nZoom=1\n");
        prefs.setInteger("Zoom", 2); // written when the preferences end, at the latest
    }
    EXPECT_EQ(wholeFile(file), "SpeakerVolume=7\nZoom=2\n");
    EXPECT_LE(held.texts.size(), 3u) << "changes made while a write waits are one write";
    EXPECT_EQ(dir.names(), (std::vector<std::string>{".lock", "Preferences"}));
}

// Two runs share the file: a change of one value in one never undoes another's change
// in the other, even of a value the first run set earlier.
TEST(Preferences, TwoRunsKeepEachOthersChanges) {
    TempDirectory dir;
    const auto file = dir.path / "Preferences";
    Preferences a(file), b(file);
    a.setInteger("Zoom", 2);
    a.flush();
    b.setInteger("SpeakerVolume", 3);
    b.flush();
    EXPECT_EQ(wholeFile(file), "SpeakerVolume=3\nZoom=2\n");
    b.setInteger("Zoom", 1);
    b.flush();
    a.setInteger("SpeakerVolume", 6);
    a.flush();
    EXPECT_EQ(wholeFile(file), "SpeakerVolume=6\nZoom=1\n");
    EXPECT_EQ(a.integer("Zoom"), 1) << "the other run's change shows after a write";
}

// A start that sets the values the file already holds writes nothing: the player's hard
// link, mode and file stay as they are.
TEST(Preferences, NothingIsWrittenWhenNoValueChanges) {
    TempDirectory dir;
    const auto file = dir.path / "Preferences";
    TempDirectory::write(file, "SpeakerVolume=5\nZoom=2\n");
    std::filesystem::create_hard_link(file, dir.path / "backup");
    int writes = 0;
    {
        Preferences prefs(file, [&](const auto&, auto) { return ++writes, true; });
        prefs.setInteger("Zoom", 2);
        prefs.setInteger("SpeakerVolume", 5);
        prefs.flush();
    }
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(std::filesystem::hard_link_count(file), 2u);
}
