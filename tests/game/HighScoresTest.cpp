// HighScoresTest.cpp — the score-file records and the order qs1 leaves the table in.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/ScoreFile.h"

namespace {

// Entry k is named "e<k>". The name is appended to, never prefixed: GCC 12 at -O2 and
// above warns falsely (-Wrestrict) on the insert that `"e" + std::to_string(k)` makes.
HighScoreTable tableOf(const std::array<int64_t, 10>& scores) {
    HighScoreTable t;
    for (size_t k = 0; k < scores.size(); ++k) {
        std::string name = "e";
        name += std::to_string(k);
        t[k] = {scores[k], name};
    }
    return t;
}

// One record: the score's bytes, then the name's, then zeros. Copied into a record of
// full size, not inserted: GCC 12 at -O2 warns falsely (-Warray-bounds) on the insert.
std::vector<uint8_t> record(const std::vector<uint8_t>& scoreBytes, const std::string& name) {
    std::vector<uint8_t> r(ScoreFile::recordSize, 0);
    const auto nameAt = std::copy(scoreBytes.begin(), scoreBytes.end(), r.begin());
    std::copy(name.begin(), name.end(), nameAt);
    return r;
}

} // namespace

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
        const int64_t spread = 1 + random() % 6;
        std::array<int64_t, 10> scores{};
        for (int64_t& score : scores) score = static_cast<int64_t>(random() % spread) * 1000;
        const int64_t lo = random() % 10;
        const int64_t hi = lo + random() % (11 - lo);
        HighScoreTable t = tableOf(scores);
        Game::qs1(t, lo, hi);
        EXPECT_TRUE(std::is_sorted(t.begin() + lo, t.begin() + hi,
                                   [](auto& a, auto& b) { return a.score > b.score; }));
        std::vector<size_t> origins;
        for (int64_t k = 0; k < 10; ++k) {
            const size_t origin = std::stoul(t[k].name.substr(1));
            EXPECT_EQ(t[k].score, scores[origin]);
            if (k < lo || k >= hi) {
                EXPECT_EQ(origin, static_cast<size_t>(k));
            }
            origins.push_back(origin);
        }
        std::sort(origins.begin(), origins.end());
        for (size_t k = 0; k < 10; ++k) EXPECT_EQ(origins[k], k);
    }
}

TEST(ScoreFile, ScoresAreBigEndianLow32Bits) {
    struct Case {
        int64_t score;
        std::vector<uint8_t> bytes;
        int64_t readBack;
    };
    const std::vector<Case> cases = {
        {12000, {0x00, 0x00, 0x2E, 0xE0}, 12000},
        {-1, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {-2147483648, {0x80, 0x00, 0x00, 0x00}, -2147483648},
        {2147483647, {0x7F, 0xFF, 0xFF, 0xFF}, 2147483647},
        {0x1'0000'0005, {0x00, 0x00, 0x00, 0x05}, 5}, // too big: only the low 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        std::vector<HighScore> table(10);
        table[0] = {c.score, "X"};
        const std::vector<uint8_t> file = ScoreFile::bytes(table);
        ASSERT_EQ(file.size(), ScoreFile::size);
        EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 4), c.bytes);
        std::vector<HighScore> back(10);
        ScoreFile::read(file, back);
        EXPECT_EQ(back[0].score, c.readBack);
    }
}

TEST(ScoreFile, NamesAreCutTo21BytesAndEndInZero) {
    struct Case {
        std::string name;
        std::string readBack;
    };
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXY"; // 25 characters
    const std::string accents = "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                                "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                                "\u00E9\u00E9"; // 22 characters, 44 UTF-8 bytes, 22 Mac bytes
    const std::vector<Case> cases = {
        {alphabet, alphabet.substr(0, 21)},
        {alphabet.substr(0, 21), alphabet.substr(0, 21)},
        {alphabet.substr(0, 20), alphabet.substr(0, 20)},
        {accents, accents.substr(0, 42)},
        {"\u65E5\u672C", "??"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HighScore> table(10);
        table[3] = {10000, c.name};
        const std::vector<uint8_t> file = ScoreFile::bytes(table);
        EXPECT_EQ(file[3 * 26 + 4 + 21], 0) << "the last name byte is always zero";
        std::vector<HighScore> back(10);
        ScoreFile::read(file, back);
        EXPECT_EQ(back[3].name, c.readBack);
    }
}

TEST(ScoreFile, ReadsAnyBytesWithoutFault) {
    struct Case {
        std::string label;
        std::vector<uint8_t> bytes;
        std::string firstName;
        std::string lastName;
    };
    std::vector<uint8_t> ff(260, 0xFF);
    std::vector<uint8_t> zeros(260, 0);
    std::vector<uint8_t> noZero = record({0, 0, 0x27, 0x10}, std::string(22, 'Q'));
    noZero.resize(260, 0);
    std::vector<uint8_t> big(10000, 0x41);
    std::vector<uint8_t> random(260);
    std::mt19937 gen(3);
    for (auto& b : random) b = static_cast<uint8_t>(gen());
    std::string ffName;
    for (int k = 0; k < 22; ++k) ffName += "\u02C7"; // 0xFF is the caron
    const std::vector<Case> cases = {
        {"0xFF everywhere", ff, ffName, ffName},
        {"all zero", zeros, "", ""},
        {"a name filling its field", noZero, std::string(22, 'Q'), ""},
        {"10,000 bytes", big, std::string(22, 'A'), std::string(22, 'A')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<HighScore> table(10, HighScore{5, "old"});
        ScoreFile::read(c.bytes, table);
        EXPECT_EQ(table[0].name, c.firstName);
        EXPECT_EQ(table[9].name, c.lastName);
    }
    std::vector<HighScore> table(10);
    ScoreFile::read(random, table);
    EXPECT_EQ(ScoreFile::bytes(table).size(), ScoreFile::size);
}

TEST(ScoreFile, MissingBytesReadAsZero) {
    std::vector<HighScore> table(10, HighScore{5, "old"});
    ScoreFile::read(std::vector<uint8_t>(28, 0x42), table);
    EXPECT_EQ(table[0].score, 0x42424242);
    EXPECT_EQ(table[0].name, std::string(22, 'B'));
    EXPECT_EQ(table[1].score, 0x42420000);
    EXPECT_EQ(table[1].name, "");
    EXPECT_EQ(table[9].score, 0);
}

TEST(ScoreFile, ExtraBytesAreIgnored) {
    std::vector<HighScore> table(10);
    for (size_t k = 0; k < 10; ++k) table[k] = {static_cast<int64_t>(1000 * (10 - k)), "N"};
    std::vector<uint8_t> file = ScoreFile::bytes(table);
    file.resize(300, 0x55);
    std::vector<HighScore> back(10);
    ScoreFile::read(file, back);
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(back[k].score, table[k].score);
    EXPECT_EQ(back[9].name, "N");
}
