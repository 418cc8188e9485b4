// ReplayRotationTest.cpp — the Replays directory: names by the start, files made new,
// and the five newest runs that started a game kept by the order they were made.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <future>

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
    if (!playsAGame) rotation.ended(made.path);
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

// A FIFO with a run's name, listed in the index or not: the start neither waits for a
// writer nor touches it, and the run is recorded.
TEST(ReplayRotation, WhatIsNotARegularFileIsLeftAlone) {
    TempDirectory dir;
    const std::string listed = "2026-01-01-120000.ktreplay",
                      unlisted = "2026-01-02-120000.ktreplay";
    for (const std::string& name : {listed, unlisted})
        ASSERT_EQ(::mkfifo((dir.path / name).c_str(), 0666), 0);
    TempDirectory::write(dir.path / ReplayRotation::indexName, listed + "\n");
    ReplayRotation rotation(dir.path);
    auto started = std::async(std::launch::async,
                              [&] { return run(rotation, localTime(2026, 6, 1, 12, 0, 0), true); });
    std::vector<int> writers; // kept open, so that no open of the FIFOs waits any more
    if (started.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the start waits on a FIFO";
        for (const std::string& name : {listed, unlisted})
            writers.push_back(::open((dir.path / name).c_str(), O_RDWR | O_NONBLOCK));
    }
    const std::string made = started.get();
    for (const int writer : writers) ::close(writer);
    EXPECT_TRUE(std::filesystem::exists(dir.path / made));
    for (const std::string& name : {listed, unlisted})
        EXPECT_EQ(std::filesystem::status(dir.path / name).type(),
                  std::filesystem::file_type::fifo);
}

// With the world table down, the runs that played a game and have no answer are kept
// beyond the five, up to keptUnsent of them; a run answered goes as before, its marker
// with it, and a marker left without its recording goes at the next start.
TEST(ReplayRotation, RunsWithoutAnAnswerAreKeptUntilSentOrPastTheLimit) {
    TempDirectory dir;
    ReplayRotation rotation(dir.path, true);
    std::vector<std::string> games;
    for (int k = 0; k < 8; ++k)
        games.push_back(run(rotation, localTime(2026, 6, 1, 12, 0, k), true));
    EXPECT_EQ(recordings(dir), games) << "none is sent: all are kept";
    for (int k : {0, 1}) TempDirectory::write(dir.path / (games[k] + ".sent"), "answered\n");
    TempDirectory::write(dir.path / "2020-01-01-000000.ktreplay.sent",
                         "its recording went by hand\n");
    games.push_back(run(rotation, localTime(2026, 6, 1, 12, 1, 0), true));
    EXPECT_EQ(recordings(dir), std::vector<std::string>(games.begin() + 2, games.end()));
    for (const std::string& name : dir.names())
        EXPECT_FALSE(name.ends_with(".sent")) << name << " outlives its recording";
    for (int k = 0; k < 60; ++k)
        games.push_back(run(rotation, localTime(2026, 6, 2, 12, 0, k), true));
    EXPECT_EQ(recordings(dir).size(), ReplayRotation::keptRuns + ReplayRotation::keptUnsent);
    EXPECT_EQ(recordings(dir).back(), games.back());
    ReplayRotation unsending(dir.path, false);
    games.push_back(run(unsending, localTime(2026, 6, 3, 12, 0, 0), true));
    EXPECT_EQ(recordings(dir), std::vector<std::string>(games.end() - 5, games.end()))
        << "a player who sends nothing keeps five";
}

// When in doubt, keep: a run whose index could not be told that it played a game (a
// full disk), a run killed before it could say either way, and every run while the
// index cannot be read.
TEST(ReplayRotation, AFailedIndexWriteNeverRemovesARecording) {
    TempDirectory dir;
    ReplayRotation rotation(dir.path);
    ::testing::internal::CaptureStderr();
    const ReplayRotation::Made played = rotation.begin(localTime(2026, 6, 1, 12, 0, 0));
    injectFault(InjectedFault{SystemCall::write, 1, std::errc::no_space_on_device});
    rotation.counts(played.path);
    injectFault(std::nullopt);
    ::close(played.descriptor);
    const ReplayRotation::Made killed = rotation.begin(localTime(2026, 6, 1, 12, 0, 1));
    ::close(killed.descriptor); // no end said
    const std::string next = run(rotation, localTime(2026, 6, 1, 12, 0, 2), false);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr("No space left on device"));
    EXPECT_EQ(recordings(dir), (std::vector<std::string>{played.path.filename().string(),
                                                         killed.path.filename().string(), next}));
    std::filesystem::remove(dir.path / ReplayRotation::indexName);
    std::filesystem::create_directory(dir.path / ReplayRotation::indexName); // unreadable
    ::testing::internal::CaptureStderr();
    for (int k = 0; k < 6; ++k) run(rotation, localTime(2026, 6, 1, 13, 0, k), true);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(recordings(dir).size(), 9u) << "an unreadable index removes nothing";
}
