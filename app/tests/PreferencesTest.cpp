// PreferencesTest.cpp — the settings file and the atomic replacement of files.
#include <gtest/gtest.h>

#include "Platform.h"
#include "Preferences.h"
#include "TempDirectory.h"

namespace {
// The span borrows the string's storage. A temporary made from a literal lives until the end of
// the full expression, so call this inside the argument list and don't keep its result in a
// variable.
std::span<const uint8_t> bytesOf(const std::string& text) {
    return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
} // namespace

TEST(Preferences, ValuesSurviveARestart) {
    TempDirectory dir;
    const auto file = dir.path / "Preferences";
    {
        // The inner block destroys this object before the file is opened again, so the second one
        // can learn the values only from disk.
        Preferences prefs(file);
        EXPECT_EQ(prefs.integer("Zoom"), std::nullopt) << "a first start has no values";
        prefs.setInteger("Zoom", 1);
        prefs.setInteger("SpeakerVolume", 0);
        prefs.setInteger("Zoom", 2);
    }
    Preferences again(file);
    EXPECT_EQ(again.integer("Zoom"), 2);
    EXPECT_EQ(again.integer("SpeakerVolume"), 0);
    // One line per name, holding the last value set. The lines come in name order, not in the
    // order of the calls: Zoom was set first but stands second.
    EXPECT_EQ(TempDirectory::read(file), "SpeakerVolume=0\nZoom=2\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"Preferences"}) << "no temporary file left";
}

TEST(Preferences, AValueThatIsNotAnIntegerCountsAsAbsent) {
    TempDirectory dir;
    const auto file = dir.path / "Preferences";
    // One line per case: a word, a number before a carriage return, no equals sign, no name, no
    // value, and a minus sign.
    TempDirectory::write(file, "Zoom=two\nSpeakerVolume=12\r\nnonsense\n=3\nEmpty=\nNegative=-4\n");
    Preferences prefs(file);
    EXPECT_EQ(prefs.integer("Zoom"), std::nullopt);
    EXPECT_EQ(prefs.integer("SpeakerVolume"), 12) << "stored values are not limited";
    EXPECT_EQ(prefs.integer("Empty"), std::nullopt);
    EXPECT_EQ(prefs.integer("Negative"), -4);
    // Lines without an equals sign or without a name are dropped altogether, not kept under an
    // empty name.
    EXPECT_EQ(Preferences::parse("nonsense\n=3\n").size(), 0u);
}

TEST(Preferences, AFileThatCannotBeWrittenKeepsTheValueForThisRun) {
    TempDirectory dir;
    // A regular file stands where the parent directory would be, so the settings file can't be
    // created under it.
    TempDirectory::write(dir.path / "blocker", "a file where the directory should be");
    Preferences prefs(dir.path / "blocker" / "Preferences");
    prefs.setInteger("Zoom", 1);
    EXPECT_EQ(prefs.integer("Zoom"), 1);
}

TEST(AtomicWrite, ReplacesTheWholeFileAndLeavesNoTemporary) {
    TempDirectory dir;
    const auto file = dir.path / "KTscores";
    // The first content is the longer one, so bytes left over from it would show after the second
    // write.
    ASSERT_TRUE(writeFileAtomically(file, bytesOf("first, longer content")));
    ASSERT_TRUE(writeFileAtomically(file, bytesOf("second")));
    EXPECT_EQ(TempDirectory::read(file), "second");
    // Empty content is a valid write: the file stays, with no bytes, as the directory listing
    // below confirms.
    ASSERT_TRUE(writeFileAtomically(file, bytesOf("")));
    EXPECT_EQ(TempDirectory::read(file), "");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"KTscores"});
}

TEST(AtomicWrite, AFailureLeavesTheOldFileAndNoTemporary) {
    TempDirectory dir;
    EXPECT_FALSE(writeFileAtomically(dir.path / "missing" / "KTscores", bytesOf("x")));
    // The target is a directory: the rename fails after the temporary was written.
    std::filesystem::create_directories(dir.path / "KTscores" / "inside");
    EXPECT_FALSE(writeFileAtomically(dir.path / "KTscores", bytesOf("x")));
    // The listing also shows that the first call didn't create the directory "missing".
    EXPECT_EQ(dir.names(), std::vector<std::string>{"KTscores"});
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "KTscores"));
}
