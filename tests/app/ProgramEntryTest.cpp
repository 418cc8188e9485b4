// ProgramEntryTest.cpp — the command line: its modes and its recording and replay
// options.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ProgramEntry.h"

TEST(ProgramEntry, ChoosesTheModeFromTheArguments) {
    struct Case {
        std::vector<std::string> args;
        std::optional<SnapshotRequest> request;
    };
    const std::vector<Case> cases = {
        {{"kt"}, std::nullopt},
        {{"kt", "--snapshot"}, std::nullopt},
        {{"kt", "--snapshot", "out"}, SnapshotRequest{"out", 1}},
        {{"kt", "--2x", "--snapshot", "out"}, SnapshotRequest{"out", 2}},
        {{"kt", "--snapshot", "out", "--2x"}, SnapshotRequest{"out", 2}},
        {{"kt", "--snapshot", "a", "--snapshot", "b"}, SnapshotRequest{"a", 1}},
        {{"kt", "--other", "x"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(snapshotRequest(c.args), c.request);
    }
}

TEST(ProgramEntry, ReadsTheRecordingAndReplayOptionsOrSaysWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::variant<ReplayOptions, std::string> options;
    };
    auto with = [](auto set) {
        ReplayOptions o;
        set(o);
        return o;
    };
    const std::vector<Case> cases = {
        {{"kt"}, ReplayOptions{}},
        {{"kt", "--record", "a.ktreplay"}, with([](ReplayOptions& o) { o.record = "a.ktreplay"; })},
        {{"kt", "--replay", "a", "--snapshot", "out", "--every", "10"}, with([](ReplayOptions& o) {
             o.replay = "a";
             o.every = 10.0;
         })},
        {{"kt", "--from", "62.5", "--replay", "a"}, with([](ReplayOptions& o) {
             o.replay = "a";
             o.from = 62.5;
         })},
        {{"kt", "--replay"}, std::string("--replay needs a value")},
        {{"kt", "--replay", "a", "--every", "0"},
         std::string("--every needs a number of seconds above 0, not \"0\"")},
        {{"kt", "--replay", "a", "--every", "ten"},
         std::string("--every needs a number of seconds above 0, not \"ten\"")},
        {{"kt", "--replay", "a", "--from", "-1"},
         std::string("--from needs a number of seconds, not \"-1\"")},
        {{"kt", "--record", "a", "--replay", "b"},
         std::string("--record and --replay exclude each other")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(replayOptions(c.args), c.options);
    }
}
