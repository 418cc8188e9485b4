// ReplayRunTest.cpp — the headless replay as a program uses it: the kept recordings'
// status and closing figures come back as values, and the line they make is the one
// the command line prints.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "headless/ReplayRun.h"

namespace {

std::string expectedLine(const std::string& name) {
    std::ifstream in(std::string(KT_SOURCE_DIR) + "/tests/replays/" + name + ".expected");
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

TEST(ReplayRun, AProgramGetsTheStatusAndTheClosingFiguresOfAKeptGame) {
    struct Case {
        const char* name;
        int64_t score1;
        int64_t score2;
    };
    const Case cases[] = {{"quit-in-wave", 425, 0}, {"two-players", 1075, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file =
            Replay::load(std::string(KT_SOURCE_DIR) + "/tests/replays/" + c.name + ".ktreplay");
        ASSERT_TRUE(std::holds_alternative<Replay::File>(file));
        const Replay::Result result = ReplayRun::replay(std::move(std::get<Replay::File>(file)));
        EXPECT_EQ(result.ending.status, ReplayHost::Ending::Status::ok);
        ASSERT_TRUE(result.figures);
        EXPECT_EQ(result.figures->score1, c.score1);
        EXPECT_EQ(result.figures->score2, c.score2);
        EXPECT_EQ(result.line(), expectedLine(c.name));
    }
}

// A run killed before its quit ends as cut, where its last block ends, and the process
// goes on (the exit status is the caller's to choose).
TEST(ReplayRun, AKilledRunEndsAsCutWhereItsRecordingEnds) {
    auto cut = Replay::load(std::string(KT_SOURCE_DIR) + "/fuzz/corpus/replay/cut");
    ASSERT_TRUE(std::holds_alternative<Replay::File>(cut));
    const Replay::Result result = ReplayRun::replay(std::move(std::get<Replay::File>(cut)));
    EXPECT_EQ(result.ending.status, ReplayHost::Ending::Status::cut);
    EXPECT_EQ(result.ticks, 510);
    EXPECT_EQ(result.ending.exitStatus(), 0);
    EXPECT_FALSE(result.damageNote());
}

// A record that breaks the format (here the clock's first reading a second time) ends
// the replay there like a cut-off recording, and the note says which fault it was.
TEST(ReplayRun, ADamagedRecordEndsTheReplayThereAndSaysWhy) {
    Replay::Encoder encoder;
    for (const Replay::Record& r :
         {Replay::Record::clock(5.0), Replay::Record::numbered(Replay::Record::Kind::now, 1),
          Replay::Record::clock(6.0)})
        encoder.add(r);
    std::vector<uint8_t> bytes = Replay::header(Replay::Facts{});
    const std::vector<uint8_t> block = Replay::BlockWriter().block(encoder.take());
    bytes.insert(bytes.end(), block.begin(), block.end());
    auto read = Replay::read(bytes);
    ASSERT_TRUE(std::holds_alternative<Replay::File>(read));
    const Replay::Result result = ReplayRun::replay(std::move(std::get<Replay::File>(read)));
    EXPECT_EQ(result.ending.status, ReplayHost::Ending::Status::cut);
    EXPECT_EQ(result.ticks, 1);
    EXPECT_EQ(result.damageNote(),
              "a record is damaged (the clock starts twice), the replay ends there");
    EXPECT_TRUE(result.line().ends_with(" status=cut")) << result.line();
}
