// ScoreFileTest.cpp — the score file as the game reads, creates and writes it, the
// recording of a game's score into the table, and the file-error alert.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ScoresWorld.h"
#include "game/ScoreFile.h"

namespace {

const Rect dialogCover = Rect(90, 60, 430, 210);

std::vector<uint8_t> fileOf(const std::vector<HighScore>& entries) {
    std::vector<HighScore> table(10, HighScore{0, " "});
    std::copy(entries.begin(), entries.end(), table.begin());
    return ScoreFile::bytes(table);
}

// The text the alert was opened with, read while it is open.
struct AlertSpy {
    std::string param0;
    int64_t id = 0;
};

void spyOnDialog(ScoresWorld& w, double seconds, AlertSpy& spy) {
    w.after(seconds, ScriptHost::call([&spy](ScriptHost& host) {
                if (const auto dialog = host.dialog()) {
                    spy.param0 = dialog->param0();
                    spy.id = dialog->id();
                }
            }));
}

} // namespace

TEST(ReadScores, CreatesAMissingFileFromTheEmptyTable) {
    ScoresWorld w;
    EXPECT_TRUE(w.game.ReadScores("KTscores"));
    EXPECT_EQ(w.game.gScoresOK, 1);
    EXPECT_EQ(w.game.gFileErr, 0);
    EXPECT_EQ(w.game.gHighScore, 0);
    EXPECT_EQ(w.file(), fileOf({}));
    EXPECT_EQ(w.file().size(), 260u);
    EXPECT_EQ(w.file()[4], ' ');
    EXPECT_EQ(w.file()[5], 0);
    for (const HighScore& entry : w.game.gScores) EXPECT_EQ(entry.name, " ");
}

TEST(ReadScores, ReportsEachFailure) {
    struct Case {
        std::string label;
        bool fileExists;
        size_t size;
        bool refuseWrites;
        int64_t fileErr;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"short file", true, 259, false, -39, "Could not read file, Error = -39"},
        {"empty file", true, 0, false, -39, "Could not read file, Error = -39"},
        {"cannot create", false, 0, true, -34, "Could not open file, Error = -34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScoresWorld w;
        w.host->refuseWrites(c.refuseWrites);
        if (c.fileExists) w.file() = std::vector<uint8_t>(c.size, 0x42);
        EXPECT_FALSE(w.game.ReadScores("KTscores"));
        EXPECT_EQ(w.game.gFileErr, c.fileErr);
        EXPECT_EQ(w.game.fileError, c.message);
        EXPECT_EQ(w.game.gScoresOK, 0);
        for (const HighScore& entry : w.game.gScores) EXPECT_EQ(entry.score, 0);
        if (c.fileExists) {
            EXPECT_EQ(w.file(), std::vector<uint8_t>(c.size, 0x42));
        }
    }
}

// Only a table a game could have written is read: anything else is not our file (a
// replay, a random file, a damaged table), reported as a file that cannot be read, and
// never written over.
TEST(ReadScores, TakesOnlyATableAGameCouldWrite) {
    const std::vector<uint8_t> good = fileOf({{50000, "Ann"}, {10000, "Bo"}});
    auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    std::vector<uint8_t> longer = good;
    longer.resize(300, 0);
    std::mt19937 random(11);
    std::vector<uint8_t> noise(260);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    struct Case {
        std::string label;
        std::vector<uint8_t> file;
        bool read;
    };
    const std::vector<Case> cases = {
        {"the game's table", good, true},
        {"the empty table", fileOf({}), true},
        {"a name of 21 bytes", fileOf({{20000, std::string(21, 'x')}}), true},
        {"300 bytes", longer, false},
        {"random bytes", noise, false},
        {"all 0xFF", std::vector<uint8_t>(260, 0xFF), false},
        {"a negative score", fileOf({{-2147483648, "Low"}}), false},
        {"a score no game records", fileOf({{9990, "Low"}}), false},
        {"out of order", fileOf({{10000, "Bo"}, {50000, "Ann"}}), false},
        {"a name without its zero", changed(4 + 21, 'x'), false},
        {"a score above the empty entries", changed(26 * 9 + 3, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScoresWorld w;
        w.file() = c.file;
        EXPECT_EQ(w.game.ReadScores("KTscores"), c.read);
        if (c.read) {
            EXPECT_EQ(w.game.gHighScore, w.game.gScores[0].score);
            EXPECT_EQ(w.game.scoreBytes(), c.file);
        } else {
            EXPECT_EQ(w.game.fileError, "Could not read file, Error = -39");
            EXPECT_EQ(w.game.gScoresOK, 0) << "so nothing is written over it";
            for (const HighScore& entry : w.game.gScores) EXPECT_EQ(entry.score, 0);
        }
        EXPECT_EQ(w.file(), c.file); // reading never writes
    }
}

// Tables of any content show without fault; the table is drawn from them.
TEST(ShowHighScores, AnyTableShows) {
    std::mt19937 random(11);
    std::vector<uint8_t> noise(260);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    std::vector<uint8_t> ffNames = fileOf({});
    for (size_t k = 0; k < 10; ++k)
        for (size_t n = 0; n < 22; ++n) ffNames[26 * k + 4 + n] = 0xFF;
    std::vector<uint8_t> scoredZeroNames(260, 0);
    scoredZeroNames[3] = 1; // entry 0 scores 1 with an empty name
    const std::vector<std::vector<uint8_t>> tables = {noise, ffNames, scoredZeroNames,
                                                      std::vector<uint8_t>(260, 0xFF)};
    for (size_t k = 0; k < tables.size(); ++k) {
        SCOPED_TRACE(k);
        ScoresWorld w;
        w.game.setScores(tables[k]);
        const int64_t changes = w.screen.changeCount();
        w.game.ShowHighScores();
        EXPECT_GT(w.screen.changeCount(), changes) << "the table is drawn";
    }
}

TEST(FileErrorAlert, RetryIsTrueAnythingElseFalse) {
    struct Case {
        ScriptHost::Action answer;
        bool retry;
    };
    const std::vector<Case> cases = {{ScriptHost::dialogItem(2), true},
                                     {ScriptHost::dialogItem(1), false},
                                     {ScriptHost::key("\r"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retry);
        ScoresWorld w;
        w.game.fileError = "Could not read file, Error = -39";
        AlertSpy spy;
        spyOnDialog(w, 0.1, spy);
        w.after(0.2, c.answer);
        EXPECT_EQ(w.game.FileErrorAlert(), c.retry);
        EXPECT_EQ(spy.id, 300);
        EXPECT_EQ(spy.param0, "Could not read file, Error = -39");
        EXPECT_EQ(w.host->beeps(), 1);
        EXPECT_EQ(w.tb.openDialog(), nullptr);
        EXPECT_TRUE(w.allBlack(dialogCover));
        EXPECT_EQ(w.host->cursor(), CursorKind::cross);
        EXPECT_EQ(w.tb.gamePort.bkPat, Pat::black);
    }
}

// Cancel at start-up: the game goes on with the empty table and never writes the file.
TEST(RecordScore, NothingIsWrittenAfterTheReadWasDeclined) {
    ScoresWorld w;
    const std::vector<uint8_t> shortFile(100, 0x11);
    w.file() = shortFile;
    EXPECT_FALSE(w.game.ReadScores("KTscores"));
    w.after(0.2, ScriptHost::dialogItem(1));
    EXPECT_FALSE(w.game.FileErrorAlert());
    const int64_t writes = w.host->writes;
    w.answerName("ACE");
    w.game.RecordScore(12000, 1);
    EXPECT_EQ(w.game.gScores[0].score, 12000);
    EXPECT_EQ(w.game.gScores[0].name, "ACE");
    EXPECT_EQ(w.host->writes, writes);
    EXPECT_EQ(w.file(), shortFile);
}

TEST(RecordScore, ALowScoreChangesNothing) {
    ScoresWorld w;
    ASSERT_TRUE(w.game.ReadScores("KTscores"));
    const std::vector<uint8_t> created = w.file();
    const int64_t writes = w.host->writes;
    w.game.RecordScore(9990, 1);
    EXPECT_EQ(w.host->writes, writes);
    EXPECT_EQ(w.file(), created);
    EXPECT_EQ(w.game.gScores[0].score, 0);
    EXPECT_EQ(w.game.gHaveName, 0); // no name was asked
}

TEST(RecordScore, AFirstScoreTakesTheTopAndIsWritten) {
    ScoresWorld w;
    ASSERT_TRUE(w.game.ReadScores("KTscores"));
    AlertSpy spy;
    spyOnDialog(w, 0.1, spy);
    w.answerName("ACE");
    w.game.RecordScore(12000, 2);
    EXPECT_EQ(spy.id, 301);
    EXPECT_EQ(spy.param0, "2");
    EXPECT_EQ(w.game.gHighScore, 12000);
    std::vector<uint8_t> expected = fileOf({});
    const std::vector<uint8_t> first = {0x00, 0x00, 0x2E, 0xE0, 'A', 'C', 'E'};
    std::copy(first.begin(), first.end(), expected.begin());
    EXPECT_EQ(w.file(), expected);
    for (size_t k = 1; k < 10; ++k) {
        EXPECT_EQ(w.game.gScores[k].score, 0);
        EXPECT_EQ(w.game.gScores[k].name, " ");
    }
}

TEST(RecordScore, AScoreMustBeatTheLowestEntry) {
    ScoresWorld w;
    std::vector<HighScore> full;
    for (int64_t k = 0; k < 10; ++k) full.push_back({20000 + 1000 * (9 - k), "P"});
    w.file() = fileOf(full);
    ASSERT_TRUE(w.game.ReadScores("KTscores"));
    const int64_t writes = w.host->writes;
    w.game.RecordScore(20000, 1); // equal to the lowest: stays out
    EXPECT_EQ(w.host->writes, writes);
    EXPECT_EQ(w.game.gScores[9].name, "P");
    w.answerName("NEW");
    w.game.RecordScore(20001, 1);
    EXPECT_EQ(w.game.gScores[9].score, 20001);
    EXPECT_EQ(w.game.gScores[9].name, "NEW");
    EXPECT_EQ(w.host->writes, writes + 1);
}

TEST(RecordScore, AFailedWriteOffersRetryAndCancelKeepsTheTableInMemory) {
    ScoresWorld w;
    ASSERT_TRUE(w.game.ReadScores("KTscores"));
    const std::vector<uint8_t> created = w.file();
    w.host->refuseWrites(true);
    w.answerName("ACE");
    AlertSpy spy;
    spyOnDialog(w, 0.6, spy);
    w.after(0.7, ScriptHost::dialogItem(2)); // Retry: refused again
    w.after(1.2, ScriptHost::dialogItem(1)); // Cancel
    const int64_t writes = w.host->writes;
    w.game.RecordScore(15000, 1);
    EXPECT_EQ(spy.id, 300);
    EXPECT_EQ(spy.param0, "Could not write to file, Error = -34");
    EXPECT_EQ(w.host->writes, writes + 2);
    EXPECT_EQ(w.host->beeps(), 2);
    EXPECT_EQ(w.game.gScores[0].score, 15000);
    EXPECT_EQ(w.game.gFileErr, 0); // a write failure leaves the read's code
    EXPECT_EQ(w.file(), created);
}

TEST(RecordScore, EqualScoresKeepTheGamesOrder) {
    ScoresWorld w;
    w.file() = fileOf({{50000, "old"}, {40000, "A"}, {40000, "B"}, {20000, "C"}, {10000, "D"}});
    ASSERT_TRUE(w.game.ReadScores("KTscores"));
    w.answerName("new");
    w.game.RecordScore(50000, 1);
    const std::vector<std::string> names = {"old", "new", "B", "A", "C", "D", " ", " ", " ", " "};
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(w.game.gScores[k].name, names[k]);
    std::vector<HighScore> back(10);
    ScoreFile::read(w.file(), back);
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(back[k].name, names[k]);
}

// Two runs of the game on one score file: what the other run wrote since this one last
// looked stays, and this run's new entries enter it as the game enters a score.
TEST(ScoreFile, AWriteMergesWhatAnotherRunWroteMeanwhile) {
    using Bytes = std::vector<uint8_t>;
    const HighScore alice{16000, "Alice"}, anna{16300, "Anna"}, bert{11975, "Bert"};
    const Bytes full = fileOf({{90000, "A"},
                               {80000, "B"},
                               {70000, "C"},
                               {60000, "D"},
                               {50000, "E"},
                               {40000, "F"},
                               {30000, "G"},
                               {20000, "H"},
                               {19000, "I"},
                               {18000, "J"}});
    struct Case {
        std::string label;
        std::optional<Bytes> base, current;
        Bytes mine;
        std::optional<Bytes> merged;
    };
    const std::vector<Case> cases = {
        {"nobody else wrote", fileOf({alice}), fileOf({alice}), fileOf({anna, alice}),
         fileOf({anna, alice})},
        {"the other run's score stays", fileOf({alice}), fileOf({alice, bert}),
         fileOf({anna, alice}), fileOf({anna, alice, bert})},
        {"equal scores land in the game's order",
         fileOf({{40000, "A"}, {40000, "B"}, {20000, "C"}, {10000, "D"}}),
         fileOf({{50000, "old"}, {40000, "A"}, {40000, "B"}, {20000, "C"}, {10000, "D"}}),
         fileOf({{50000, "new"}, {40000, "A"}, {40000, "B"}, {20000, "C"}, {10000, "D"}}),
         fileOf({{50000, "old"},
                 {50000, "new"},
                 {40000, "B"},
                 {40000, "A"},
                 {20000, "C"},
                 {10000, "D"}})},
        {"a score the file's table no longer takes", fileOf({}), full, fileOf({anna}), full},
        {"the same entry once more is a new one", fileOf({alice}), fileOf({bert}),
         fileOf({alice, alice}), fileOf({alice, bert})},
        {"the file went away", fileOf({alice}), std::nullopt, fileOf({anna, alice}),
         fileOf({anna, alice})},
        {"a game that found no file creates it", std::nullopt, fileOf({bert}), fileOf({}),
         fileOf({bert})},
        {"the file is no score table now", fileOf({alice}), Bytes(300, 1), fileOf({anna, alice}),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ScoreFile::merged(c.base, c.mine, c.current), c.merged);
    }
}
