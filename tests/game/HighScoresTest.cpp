// HighScoresTest.cpp — the game's top-ten table: the score file as the game reads,
// creates and writes it, the recording of a game's score into the table, the file-error
// alert, and the order qs1 leaves the table in.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ScoresWorld.h"
#include "game/ScoreFile.h"

namespace {

// Entry k is named "e<k>". The name is appended to, never prefixed: GCC 12 at -O2 and
// above warns falsely (-Wrestrict) on the insert that `"e" + std::to_string(k)` makes.
HighScoreTable tableOf(const std::array<int64_t, 10>& scores) {
    HighScoreTable t;
    for (size_t k = 0; k < scores.size(); ++k) {
        std::string name = "e";
        name += std::to_string(k);
        // The name records the slot the entry started in, so a test can still tell equal scores
        // apart after a sort and match each score to its origin.
        t[k] = {scores[k], name};
    }
    return t;
}

// Left, top, right, bottom: the 340 by 150 pixels that must be black again once the file-error
// alert has closed.
const Rect dialogCover = Rect(90, 60, 430, 210);

// Pads the entries to ten with a zero score and a one-space name, the form the game gives an empty
// entry. The entries keep the order given, so a test can build a badly ordered table on purpose;
// more than ten would overrun the copy.
std::vector<uint8_t> fileOf(const std::vector<HighScore>& entries) {
    std::vector<HighScore> table(10, HighScore{0, " "});
    std::copy(entries.begin(), entries.end(), table.begin());
    return ScoreFile::bytes(table);
}

// The text the alert was opened with, read while it is open.
struct AlertSpy {
    std::string param0;
    // Stays 0 if no dialog was open when the spy looked, so a check of the id also proves that the
    // alert appeared.
    int64_t id = 0;
};

// Schedules the look and returns at once. Call it before the game call that opens the dialog, with
// a time earlier than the scripted answer. The callback holds a reference, so the spy must outlive
// that game call.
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
    // Ten entries of 26 bytes: four for the score, then a 22-byte name field that includes its
    // closing zero.
    EXPECT_EQ(w.file().size(), 260u);
    // Offsets 4 and 5 are the start of entry 0's name, just past its score: one space, then the
    // closing zero.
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
    // 259 is one byte short of a full table. In the last case there is no file to read, so the
    // failure comes from the refused attempt to create one.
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
        // A file that could not be read must keep its bytes; the 0x42 filler would show any
        // overwriting.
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
    // Works on a copy, so each damaged table differs from the good one in a single byte.
    auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    std::vector<uint8_t> longer = good;
    // The first 260 bytes are still the good table, so the length alone is what gets this file
    // refused.
    longer.resize(300, 0);
    std::mt19937 random(11);
    std::vector<uint8_t> noise(260);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    struct Case {
        std::string label;
        std::vector<uint8_t> file;
        bool read;
    };
    // The offsets follow from the 26-byte entries. 4 + 21 = 25 is the last byte of entry 0's name
    // field, which must be zero; a 21-byte name just leaves room for it. 26 * 9 + 3 = 237 is the
    // low byte of entry 9's score, so that entry scores 1 below empty entries that score 0.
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
            // A table that was accepted must turn back into exactly the bytes it came from.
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
    // Zero scores whose names fill all 22 bytes with no closing zero, so drawing cannot count on
    // finding one. The last byte set is 26 * 9 + 4 + 21 = 259, the end of the table.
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
        // Loads the bytes directly, because ReadScores refuses tables such as the noise and the
        // all-0xFF one before they could be drawn.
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
    // Item 2 is Retry and item 1 is Cancel; the Return key must count as declining too.
    const std::vector<Case> cases = {{ScriptHost::dialogItem(2), true},
                                     {ScriptHost::dialogItem(1), false},
                                     {ScriptHost::key("\r"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retry);
        ScoresWorld w;
        w.game.fileError = "Could not read file, Error = -39";
        AlertSpy spy;
        // The look at 0.1 and the answer at 0.2 are both scheduled beforehand, since
        // FileErrorAlert returns only after the dialog has been answered.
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
    // Counted after the declined alert, so any later attempt to write the file would show.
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
    // 9990 beats the empty entries' 0, so it is the 10,000 minimum and not the table that keeps it
    // out.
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
    // Scores are stored high byte first: 0x2EE0 is 12000. The name follows at offset 4, and the
    // zeros already behind it in the empty table close it.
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
    // Runs from 29000 at k = 0 down to 20000 at k = 9, because ReadScores refuses a table that is
    // not in descending order.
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
    // One write for the two calls: the score that tied with the lowest entry wrote nothing.
    EXPECT_EQ(w.host->writes, writes + 1);
}

TEST(RecordScore, AFailedWriteOffersRetryAndCancelKeepsTheTableInMemory) {
    ScoresWorld w;
    ASSERT_TRUE(w.game.ReadScores("KTscores"));
    const std::vector<uint8_t> created = w.file();
    w.host->refuseWrites(true);
    w.answerName("ACE");
    AlertSpy spy;
    // By 0.6 the name has been typed and the first write refused, so the spy sees the file alert
    // and not the name dialog. Retry at 0.7 brings a second refusal, and Cancel at 1.2 ends it.
    spyOnDialog(w, 0.6, spy);
    w.after(0.7, ScriptHost::dialogItem(2)); // Retry: refused again
    w.after(1.2, ScriptHost::dialogItem(1)); // Cancel
    const int64_t writes = w.host->writes;
    w.game.RecordScore(15000, 1);
    EXPECT_EQ(spy.id, 300);
    EXPECT_EQ(spy.param0, "Could not write to file, Error = -34");
    // The counter includes refused attempts: the first write and the retry.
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
    // The file must hold the same order as the table in memory, ties included.
    ScoreFile::read(w.file(), back);
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(back[k].name, names[k]);
}

TEST(Qs1, EqualScoresLandInTheGamesOrder) {
    // The new 50000 replaced the lowest entry; the old one stays first and the two
    // 40000s swap places.
    HighScoreTable t = {{{50000, "old"},
                         {40000, "A"},
                         {40000, "B"},
                         {20000, "C"},
                         {10000, "D"},
                         {0, " "},
                         {0, " "},
                         {0, " "},
                         {0, " "},
                         {50000, "new"}}};
    // The range is half open: 10 is one past the last entry.
    Game::qs1(t, 0, 10);
    const std::vector<std::string> names = {"old", "new", "B", "A", "C", "D", " ", " ", " ", " "};
    for (size_t k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(t[k].name, names[k]);
    }
    EXPECT_EQ(t[0].score, 50000);
    EXPECT_EQ(t[1].score, 50000);
    EXPECT_EQ(t[5].score, 10000);
    EXPECT_EQ(t[6].score, 0);
}

// Random ranges of random tables with many ties: every range comes out descending and
// holds the entries it held, each with its own score; nothing outside it moves.
TEST(Qs1, RandomTablesComeOutDescendingWithTheSameEntries) {
    std::mt19937 random(7);
    for (int round = 0; round < 5000; ++round) {
        SCOPED_TRACE(round);
        // Between one and six different scores for ten entries, so every table has ties; a spread
        // of 1 makes all the scores equal.
        const int64_t spread = 1 + random() % 6;
        std::array<int64_t, 10> scores{};
        for (int64_t& score : scores) score = static_cast<int64_t>(random() % spread) * 1000;
        const int64_t lo = random() % 10;
        // hi lies between lo and 10. With lo = 7 the remainder is 0 to 3, giving 7 to 10, so empty
        // ranges and ranges reaching the table's end both occur.
        const int64_t hi = lo + random() % (11 - lo);
        HighScoreTable t = tableOf(scores);
        Game::qs1(t, lo, hi);
        // With this comparison is_sorted fails only where a later score is greater than the one
        // before it, so ties pass in either order.
        EXPECT_TRUE(std::is_sorted(t.begin() + lo, t.begin() + hi,
                                   [](auto& a, auto& b) { return a.score > b.score; }));
        std::vector<size_t> origins;
        for (int64_t k = 0; k < 10; ++k) {
            // "e7" gives 7, the slot tableOf first put this entry in.
            const size_t origin = std::stoul(t[k].name.substr(1));
            EXPECT_EQ(t[k].score, scores[origin]);
            if (k < lo || k >= hi) {
                EXPECT_EQ(origin, static_cast<size_t>(k));
            }
            origins.push_back(origin);
        }
        // Once sorted, the origins must read 0 to 9, which shows that no entry was lost or
        // duplicated. As the entries outside the range stayed put, those inside are the ones it
        // began with.
        std::sort(origins.begin(), origins.end());
        for (size_t k = 0; k < 10; ++k) EXPECT_EQ(origins[k], k);
    }
}
