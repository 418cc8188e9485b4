// ReplayRotationTest.cpp — the Replays directory: names by the start, files made new,
// and the five newest runs that started a game kept by the order they were made.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>

#include "app/ReplayRotation.h"
#include "support/TempDirectory.h"
#include "support/WholeFile.h"

namespace {

std::chrono::system_clock::time_point localTime(int year, int month, int day, int h, int m, int s) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// A run that has ended: its file made, and counted when it played a game.
std::string run(ReplayRotation& rotation, std::chrono::system_clock::time_point start,
                bool playsAGame) {
    const ReplayRotation::Made made = rotation.begin(start);
    EXPECT_GE(made.descriptor, 0);
    if (playsAGame) rotation.counts(made.path);
    ::close(made.descriptor);
    return made.path.filename().string();
}

// The recordings in the directory, by name.
std::vector<std::string> recordings(const TempDirectory& dir) {
    std::vector<std::string> names;
    for (const std::string& name : dir.names())
        if (name.ends_with(ReplayRotation::extension)) names.push_back(name);
    return names;
}

} // namespace

// Two runs started together in one second, beside an older run's file of that name:
// each gets a file of its own, and the second's start leaves the first's alone while it
// goes on, though it has played no game yet.
TEST(ReplayRotation, ARunIsNamedByItsStartAndNeverTakesAnotherFile) {
    const auto start = localTime(2026, 12, 22, 6, 30, 15);
    EXPECT_EQ(ReplayRotation::nameFor(start), "2026-12-22-063015.ktreplay");
    TempDirectory dir;
    ReplayRotation first(dir.path), second(dir.path);
    TempDirectory::write(dir.path / "2026-12-22-063015.ktreplay", "an older run's");
    const ReplayRotation::Made a = first.begin(start);
    const ReplayRotation::Made b = second.begin(start);
    EXPECT_EQ(a.path.filename(), "2026-12-22-063015-2.ktreplay");
    EXPECT_EQ(b.path.filename(), "2026-12-22-063015-3.ktreplay");
    EXPECT_TRUE(std::filesystem::exists(a.path)) << "the first run's file, while it goes on";
    first.counts(a.path);
    ::close(a.descriptor);
    ::close(b.descriptor);
    EXPECT_EQ(wholeFile(dir.path / "2026-12-22-063015.ktreplay"), "an older run's");
    EXPECT_EQ(recordings(dir), (std::vector<std::string>{"2026-12-22-063015-2.ktreplay",
                                                         "2026-12-22-063015-3.ktreplay",
                                                         "2026-12-22-063015.ktreplay"}));
}

// Recordings from before the index count, and are older than every run it knows; other
// files are not recordings of ours and stay.
TEST(ReplayRotation, TheFiveNewestRunsThatPlayedAGameAreKept) {
    TempDirectory dir;
    const std::vector<std::string> old = {
        "2025-06-01-120000.ktreplay", "2024-06-01-120000.ktreplay", "2026-03-01-120000.ktreplay",
        "2026-02-01-120000.ktreplay", "2026-01-01-120000-2.ktreplay"};
    for (const std::string& name : old) TempDirectory::write(dir.path / name, "x");
    for (const char* other : {"notes.txt", "game.ktreplay", "2026-01-01-12000x.ktreplay"})
        TempDirectory::write(dir.path / other, "x");
    ReplayRotation rotation(dir.path);
    const std::string newest = run(rotation, localTime(2026, 12, 22, 6, 30, 15), true);
    EXPECT_EQ(recordings(dir), (std::vector<std::string>{
                                   "2025-06-01-120000.ktreplay", "2026-01-01-120000-2.ktreplay",
                                   "2026-01-01-12000x.ktreplay", "2026-02-01-120000.ktreplay",
                                   "2026-03-01-120000.ktreplay", newest, "game.ktreplay"}));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "notes.txt"));
}

// The clock set back a year: the run made last is still the newest, and the one made
// first is the one to go.
TEST(ReplayRotation, TheOrderOfMakingDecidesNotTheClock) {
    TempDirectory dir;
    ReplayRotation rotation(dir.path);
    const std::string first = run(rotation, localTime(2027, 6, 1, 12, 0, 0), true);
    std::vector<std::string> later;
    for (int k = 0; k < 5; ++k)
        later.push_back(run(rotation, localTime(2026, 6, 1, 12, 0, k), true));
    std::sort(later.begin(), later.end());
    EXPECT_EQ(recordings(dir), later);
    EXPECT_FALSE(std::filesystem::exists(dir.path / first));
}

// Two mistyped commands after five real games: the five games stay, and of the two
// short runs only the latest is kept, until the next run.
TEST(ReplayRotation, ARunThatPlayedNoGamePushesNothingOut) {
    TempDirectory dir;
    ReplayRotation rotation(dir.path);
    std::vector<std::string> games;
    for (int k = 0; k < 5; ++k)
        games.push_back(run(rotation, localTime(2026, 6, 1, 12, 0, k), true));
    run(rotation, localTime(2026, 6, 1, 13, 0, 0), false);
    const std::string latest = run(rotation, localTime(2026, 6, 1, 13, 0, 1), false);
    std::vector<std::string> expected = games;
    expected.push_back(latest);
    EXPECT_EQ(recordings(dir), expected);
    const std::string game = run(rotation, localTime(2026, 6, 1, 14, 0, 0), true);
    expected = {games.begin() + 1, games.end()};
    expected.push_back(game);
    EXPECT_EQ(recordings(dir), expected);
}
