// ScoreFileTest.cpp — the score file's records, and a write merged with what another run
// wrote meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/ScoreFile.h"

namespace {

// Pads the list to the ten records a file holds, with score 0 and a one-space name in the unused
// places. The copy does not check its length, so pass at most ten entries.
std::vector<uint8_t> fileOf(const std::vector<HighScore>& entries) {
    std::vector<HighScore> table(10, HighScore{0, " "});
    std::copy(entries.begin(), entries.end(), table.begin());
    return ScoreFile::bytes(table);
}

// One record: the score's bytes, then the name's, then zeros. Copied into a record of
// full size, not inserted: GCC 12 at -O2 warns falsely (-Warray-bounds) on the insert.
std::vector<uint8_t> record(const std::vector<uint8_t>& scoreBytes, const std::string& name) {
    // Score bytes and name together must fit recordSize, since neither copy checks. The name
    // starts right where the score bytes end, so pass four of them to put it in its field.
    std::vector<uint8_t> r(ScoreFile::recordSize, 0);
    const auto nameAt = std::copy(scoreBytes.begin(), scoreBytes.end(), r.begin());
    std::copy(name.begin(), name.end(), nameAt);
    return r;
}

} // namespace

TEST(ScoreFile, ScoresAreBigEndianLow32Bits) {
    struct Case {
        int64_t score;
        std::vector<uint8_t> bytes;
        int64_t readBack;
    };
    // Negative scores come back negative, so the four bytes are read as a signed number: FF FF FF
    // FF is -1, not 4294967295.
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
        // Entry 0 starts at offset 0, so the first four bytes of the file are its score, highest
        // byte first: 12000 is 0x2EE0, stored as 00 00 2E E0.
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
    // The cut counts Mac bytes, not UTF-8 ones: 22 accented letters lose just the last, leaving 21
    // letters or 42 UTF-8 bytes. A character with no Mac equivalent becomes one question mark.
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
        // Records are 26 bytes, a 4-byte score and a 22-byte name, so record 3 covers bytes 78 to
        // 103 and this is byte 103.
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
    // 4 + 22 bytes fill the first record exactly, so no zero ends the name. The reader has to stop
    // at the field's end, and returns one character more than the writer ever stores.
    std::vector<uint8_t> noZero = record({0, 0, 0x27, 0x10}, std::string(22, 'Q'));
    noZero.resize(260, 0);
    std::vector<uint8_t> big(10000, 0x41);
    std::vector<uint8_t> random(260);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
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
        // Old contents in each entry make one that the read leaves untouched show up as "old".
        std::vector<HighScore> table(10, HighScore{5, "old"});
        ScoreFile::read(c.bytes, table);
        EXPECT_EQ(table[0].name, c.firstName);
        EXPECT_EQ(table[9].name, c.lastName);
    }
    std::vector<HighScore> table(10);
    ScoreFile::read(random, table);
    // Random bytes have no expected names; it is enough that the table read from them can be
    // written back at full size.
    EXPECT_EQ(ScoreFile::bytes(table).size(), ScoreFile::size);
}

TEST(ScoreFile, MissingBytesReadAsZero) {
    std::vector<HighScore> table(10, HighScore{5, "old"});
    // 28 bytes are the whole first record and two bytes of the second one's score, which become
    // its high half: 0x42420000. The later records are absent and must still overwrite the old
    // entries.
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
    // Ten records take 260 bytes, so this appends 40 bytes that would show as wrong scores or
    // names if they were read.
    file.resize(300, 0x55);
    std::vector<HighScore> back(10);
    ScoreFile::read(file, back);
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(back[k].score, table[k].score);
    EXPECT_EQ(back[9].name, "N");
}
// Two runs of the game on one score file: what the other run wrote since this one last
// looked stays, and this run's new entries enter it as the game enters a score.
TEST(ScoreFile, AWriteMergesWhatAnotherRunWroteMeanwhile) {
    using Bytes = std::vector<uint8_t>;
    const HighScore alice{16000, "Alice"}, anna{16300, "Anna"}, bert{11975, "Bert"};
    // The tenth score is 18000, above Anna's 16300, so this table has no place for her.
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
    // base is the file as this run last saw it, current the file as it is now, mine this run's
    // table. No value means no file, or for merged that there is no result. The call below takes
    // mine before current, unlike the order here.
    struct Case {
        std::string label;
        std::optional<Bytes> base, current;
        Bytes mine;
        std::optional<Bytes> merged;
    };
    // What mine has beyond base is entered into current, counting copies: Alice twice against once
    // in base is one new Alice. An entry only in base is not brought back. Among equal scores,
    // "new" lands below "old", and the tied 40000 pair comes out swapped, B before A, so a plain
    // stable insertion would fail here. With no current file, mine is the result as it stands.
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
        // Compares whole files byte for byte, so padding and the order of ties count too; two
        // missing values are equal.
        EXPECT_EQ(ScoreFile::merged(c.base, c.mine, c.current), c.merged);
    }
}
