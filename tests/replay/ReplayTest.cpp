// ReplayTest.cpp — the recording format read back record for record, the reader's
// verdict on foreign and damaged files, and a whole scripted game recorded and replayed
// to the same pictures, with the replay's ending when the game strays from it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/Game.h"
#include "headless/ScriptedGame.h"
#include "quickdraw/Screen.h"
#include "replay/RecordingHost.h"
#include "replay/Replay.h"
#include "replay/ReplayHost.h"
#include "support/RecordWalk.h"
#include "toolbox/Toolbox.h"

using Replay::Record;
using Kind = Replay::Record::Kind;

namespace {

// A file's bytes; a file record only points at them.
const std::vector<uint8_t> fileBytes = {1, 2, 3, 0, 255};

// 23 records, clock first and quit last as the cursor demands. Equal neighbours exercise repeats,
// the jump from tick 1 to 400 a long step, and the negative and off-screen values the signed
// fields. Both the block count and the expected records of the damage test depend on this length.
std::vector<Record> allKinds() {
    return {
        Record::clock(12345.678901234),
        Record::numbered(Kind::now, 0),
        Record::numbered(Kind::now, 0),
        Record::numbered(Kind::now, 0),
        Record::numbered(Kind::now, 1),
        Record::numbered(Kind::now, 400),
        Record::mouseAt(MouseState{Point(256, 170), false}),
        Record::mouseAt(MouseState{Point(256, 170), false}),
        Record::mouseAt(MouseState{Point(-3, 900), true}),
        Record::taken(std::nullopt),
        Record::taken(HostEvent::mouseDown(Point(100, 20))),
        Record::taken(HostEvent::keyDown('q')),
        Record::taken(HostEvent::keyDown(200)),
        Record::flagged(Kind::click, true),
        Record::flagged(Kind::click, false),
        Record::numbered(Kind::volume, 7),
        Record::numbered(Kind::volume, -40),
        Record::file(nullptr),
        Record::file(&fileBytes),
        Record::flagged(Kind::fileWrite, false),
        Record::of(Kind::screenshot),
        Record::numbered(Kind::now, 401),
        Record::of(Kind::quit),
    };
}

// Every kind of record: allKinds()'s calls and marks with the marks of format 2 among
// them (pointers, which always move it; checks, the largest too; a screenshot at a known
// scale), ending with `end`: the game's quit or the host's end.
std::vector<Record> everyKind(Kind end) {
    // The screenshot already in allKinds() and the one added below make the count of 2 that the
    // test expects.
    std::vector<Record> records = allKinds();
    records.pop_back(); // its quit
    const std::vector<Record> pointers = {Record::pointerAt(Point(300, 40)),
                                          Record::pointerAt(Point(-5, 900)),
                                          Record::pointerAt(Point(511, 341))};
    const std::vector<Record> marks = {Record::numbered(Kind::check, 0),
                                       Record::numbered(Kind::check, 0xFFFFFFFF),
                                       Record::numbered(Kind::screenshot, 2)};
    // Position 9 is just after the three mouse records. The next insertion counts from the end, so
    // this one does not shift its place.
    records.insert(records.begin() + 9, pointers.begin(), pointers.end()); // among the mice
    records.insert(records.end() - 1, marks.begin(), marks.end());         // before the last tick
    records.push_back(Record::of(end));
    return records;
}

// The records as a file whose blocks break after every `perBlock` records.
std::vector<uint8_t> fileOf(const std::vector<Record>& records, size_t perBlock) {
    // One encoder and one block writer serve the whole file, as in a real recording, so whatever
    // they carry from record to record has to survive a block boundary.
    Replay::Encoder encoder;
    Replay::BlockWriter blocks;
    std::vector<uint8_t> file = Replay::header(Replay::Facts{});
    for (size_t i = 0; i < records.size(); ++i) {
        encoder.add(records[i]);
        if ((i + 1) % perBlock == 0) {
            const std::vector<uint8_t> block = blocks.block(encoder.take());
            file.insert(file.end(), block.begin(), block.end());
        }
    }
    // Takes the records after the last full block: 23 records at 4 a block leave 3 here. When
    // perBlock divides the count, no record is left for this take().
    const std::vector<uint8_t> block = blocks.block(encoder.take());
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

// The file has to outlive the result, because file records point into its body. The walk ends
// quietly at damage as well as at the end; callers that care look at the damage themselves.
std::vector<Record> recordsOf(const Replay::File& file) {
    std::vector<Record> out;
    Replay::Cursor cursor(file.body);
    for (Record r; cursor.next(r) == Replay::Cursor::Step::record;) out.push_back(r);
    return out;
}

// A file that reads without error gives "read", which equals no expected message, so the
// comparison fails with a legible text.
std::string errorOf(const std::vector<uint8_t>& bytes) {
    auto read = Replay::read(bytes);
    if (auto* error = std::get_if<std::string>(&read)) return *error;
    return "read";
}

} // namespace

TEST(ReplayFormat, EveryKindOfRecordReadsBackAcrossAnyBlockBoundary) {
    for (Kind end : {Kind::quit, Kind::hostEnd}) {
        const std::vector<Record> records = everyKind(end);
        // One record a block puts a boundary between any two records, 2, 3 and 5 shift the
        // boundaries about, and records.size() keeps all 29 records together.
        for (size_t perBlock : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, records.size()}) {
            SCOPED_TRACE(std::string("ending with ") + Replay::callName(end) +
                         ", records per block " + std::to_string(perBlock));
            auto read = Replay::read(fileOf(records, perBlock));
            ASSERT_TRUE(std::holds_alternative<Replay::File>(read)) << std::get<std::string>(read);
            // The walk takes the file over, so from here on its facts are read through walk.file
            // and not through `read`.
            const RecordWalk walk(std::move(std::get<Replay::File>(read)));
            EXPECT_EQ(walk.records, records);
            EXPECT_EQ(walk.damage, "");
            EXPECT_TRUE(walk.complete);
            EXPECT_EQ(walk.count(Kind::screenshot), 2);
            // The last clock reading in the list is 401; the records after it do not move the
            // tick.
            EXPECT_EQ(walk.tick, 401);
            EXPECT_EQ(walk.file.facts.program, Replay::programVersion);
        }
    }
}

TEST(ReplayFormat, ARunOfOneRecordTakesAFewBytes) {
    Replay::Encoder encoder;
    encoder.add(Record::clock(1.0));
    // i / 20 gives 5000 ticks with 20 equal readings each: the first steps the clock and the other
    // 19 are one repeat. The limit below is 20,009 bytes for 100,001 records, so it holds only if
    // runs are folded.
    for (int i = 0; i < 100000; ++i) encoder.add(Record::numbered(Kind::now, i / 20));
    EXPECT_LE(encoder.take().size(), 9u + 5000u * 4u); // per tick: a step, a repeat of 19
}

TEST(ReplayFormat, ForeignNewerAndEmptyFilesAreRefusedAndDamagedOnesPlayTheirGoodBlocks) {
    // Five blocks of four records and a sixth of three, with the quit in the sixth.
    const std::vector<uint8_t> good = fileOf(allKinds(), 4); // six blocks
    const size_t headerSize = Replay::header(Replay::Facts{}).size();
    // Both helpers work on a copy of the good file, so a case differs from it in just one changed
    // byte or in its length.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    auto cut = [&](size_t size) {
        return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    };
    // A header built whole for another width carries a matching checksum, so the refusal comes
    // from the screen size and not from damage.
    Replay::Facts other;
    other.width = 640;
    std::vector<uint8_t> otherScreen = Replay::header(other);
    // The second block's start: the first block's length fields, checksum and bytes.
    const size_t second = headerSize + 2 + 4 + good[headerSize + 1];
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string error;  // refused: why
        int64_t blocks = 0; // else the good blocks that play
        std::string damage; // and what was left out
    };
    // Offsets into the second block follow its frame of 2 + 4 bytes: second + 3 is in the checksum
    // and second + 8 in the body. The exclusive or makes sure the byte really changes, whatever it
    // was. In both cases only block 1 plays, although the blocks after the second are intact.
    const std::vector<Case> cases = {
        {"empty", {}, "not a Kiv Tesmarok recording (too short)", 0, ""},
        {"magic cut", cut(5), "not a Kiv Tesmarok recording (too short)", 0, ""},
        {"foreign", std::vector<uint8_t>(100, 'x'), "not a Kiv Tesmarok recording", 0, ""},
        {"newer", with(8, 3), "recorded in format 3, newer than this program reads (2)", 0, ""},
        {"format 0", with(8, 0), "damaged header (format 0)", 0, ""},
        {"header cut", cut(12), "truncated in the header", 0, ""},
        {"header damaged", with(20, 0x7F), "damaged header (checksum)", 0, ""},
        {"other screen", otherScreen, "made for a 640 x 342 screen at 60 ticks a second", 0, ""},
        {"no blocks", cut(headerSize), "holds no records", 0, ""},
        {"first block's header cut", cut(headerSize + 5),
         "damaged: block 1 is cut off in its header: the last 5 bytes are left out", 0, ""},
        {"whole", good, "", 6, ""},
        {"last block cut", cut(good.size() - 1), "", 5, ""},
        {"second block damaged", with(second + 8, good[second + 8] ^ 0x40), "", 1, ""},
        {"second block's checksum", with(second + 3, good[second + 3] ^ 1), "", 1,
         "block 2 is damaged (checksum): the last " + std::to_string(good.size() - second) +
             " bytes are left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = Replay::read(c.bytes);
        // A case with an error is refused outright and has no file to walk, so its other
        // expectations are not looked at.
        if (!c.error.empty()) {
            EXPECT_EQ(errorOf(c.bytes), c.error);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<Replay::File>(read)) << std::get<std::string>(read);
        const RecordWalk walk(std::move(std::get<Replay::File>(read)));
        const Replay::File& f = walk.file;
        EXPECT_EQ(f.blocks, c.blocks);
        // Only the whole file reaches the quit, which is record 23: five blocks give 20 records
        // and an incomplete recording.
        EXPECT_EQ(walk.complete, c.blocks == 6);
        EXPECT_EQ(f.damage.empty(), c.blocks == 6) << f.damage;
        // The exact wording is compared only where the case gives it; for the others the line
        // above checks that some damage is reported.
        if (!c.damage.empty()) {
            EXPECT_EQ(f.damage, c.damage);
        }
        // What plays is every record of the good blocks, and no other.
        const std::vector<Record> all = allKinds();
        // The minimum is for the whole file: six blocks of 4 would be 24 records, one more than
        // there are.
        EXPECT_EQ(walk.records,
                  std::vector<Record>(all.begin(),
                                      all.begin() + std::min<int64_t>(c.blocks * 4, all.size())));
    }
}

// The reader checks the frame; the records are checked as they are walked, once, and
// the walk gives every record before the first fault and stops there.
TEST(ReplayFormat, TheCursorChecksEachRecordAsItWalksAndStopsAtTheFirstFault) {
    // Gives bare record bytes without header, blocks or checksums, which is what a Cursor walks.
    // Faults in the order of records can be tried this way without the reader refusing the frame
    // first.
    auto encoded = [](const std::vector<Record>& records) {
        Replay::Encoder e;
        for (const Record& r : records) e.add(r);
        return e.take();
    };
    const std::vector<uint8_t> clock = encoded({Record::clock(1.0)});
    // Puts bytes written by hand behind a valid clock record, so the cursor gets past its demand
    // for a clock and meets the fault in what follows.
    auto after = [&](std::vector<uint8_t> more) {
        std::vector<uint8_t> body = clock;
        body.insert(body.end(), more.begin(), more.end());
        return body;
    };
    // The clock and a million calls with no clock reading between them. The cursor gives 1,000,000
    // records, the clock among them, and stops at the last call.
    std::vector<Record> standing = {Record::clock(1.0)};
    standing.resize(1'000'001, Record::of(Kind::noEvent));
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        int64_t given; // records before the fault
        std::string damage;
    };
    // The counts in `given` include the clock: 1 means that the first record after it is at fault,
    // and 3 for the repeats means that the clock, one record and its first repeat were still good.
    const std::vector<Case> cases = {
        {"whole", encoded({Record::clock(1.0), Record::numbered(Kind::now, 2)}), 2, ""},
        {"no clock first", encoded({Record::numbered(Kind::now, 3)}), 0,
         "it does not begin with the clock"},
        {"the clock twice",
         encoded({Record::clock(1.0), Record::numbered(Kind::now, 1), Record::clock(2.0)}), 2,
         "the clock starts twice"},
        {"a call after the quit",
         encoded({Record::clock(1.0), Record::of(Kind::quit), Record::numbered(Kind::now, 1)}), 2,
         "records follow the end"},
        {"a kind of no record", after({0x0F}), 1, "a record of an unknown kind"},
        {"a repeat of a repeat", after({0x01, 0x0C, 0x0C}), 3, "a repeat has nothing to repeat"},
        {"a file's bytes cut", after({0x18, 5, 1, 2}), 1, "a file's bytes are cut off"},
        {"a key past 255", after({0xF5, 0xF1, 0x01}), 1, "a key record is damaged"},
        {"the clock going back", after({0x61, 0x11}), 2, "the clock goes backwards or too far"},
        {"a million calls in one tick", encoded(standing), 1'000'000, "the clock stands still"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Replay::Cursor cursor(c.body);
        Record r;
        // Declared outside the loop because the step that ended the walk, end or damaged, is what
        // is checked afterwards.
        Replay::Cursor::Step step = Replay::Cursor::Step::record;
        while ((step = cursor.next(r)) == Replay::Cursor::Step::record) {
        }
        EXPECT_EQ(cursor.records(), c.given);
        EXPECT_EQ(std::string(cursor.damage()), c.damage);
        EXPECT_EQ(step,
                  c.damage.empty() ? Replay::Cursor::Step::end : Replay::Cursor::Step::damaged);
        // A further call must neither go on past the fault nor turn damage into a plain end.
        EXPECT_EQ(cursor.next(r), step); // it stays where it stopped
    }
}

// The recorder's own scan of a file: only regular files are read, and only as far as
// they are recordings.
TEST(ReplayFormat, OnlyARegularFileIsReadAndAForeignOneNoFurtherThanItsMagic) {
    struct Case {
        const char* path;
        std::string error;
    };
    // A directory and a device are refused for what they are, before their contents matter:
    // /dev/zero never ends, so reading it through would not return. The last path is a regular
    // file and is refused by its first bytes.
    const std::vector<Case> cases = {
        {"/tmp", "is not a file"},
        {"/dev/zero", "is not a file"},
        {"/no/such/file.ktreplay", "cannot be opened: No such file or directory"},
        {KT_SOURCE_DIR "/README.md", "not a Kiv Tesmarok recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto read = Replay::load(c.path);
        ASSERT_TRUE(std::holds_alternative<std::string>(read));
        EXPECT_EQ(std::get<std::string>(read), c.error);
    }
}

namespace {

// A game from power-on on a replay host, with a blank screen.
struct ReplayMachine {
    // The order of the members matters: they are destroyed from the last to the first, so the game
    // goes before the toolbox it refers to, and the toolbox before the screen.
    std::shared_ptr<ReplayHost> host;
    Screen screen;
    std::unique_ptr<Toolbox> tb;
    std::unique_ptr<Game> game;

    // Separate from construction because a ReplayHost is made with this machine's screen, which
    // therefore has to exist before the host does.
    void build(std::shared_ptr<ReplayHost> h) {
        host = std::move(h);
        tb = std::make_unique<Toolbox>(host, screen);
        game = std::make_unique<Game>(*tb);
    }
};

// Thrown from a host's callback to leave Game::run(), and caught right around that call.
struct Stop {};

// Forty seconds of a one-player game: started at 38 s, a shot every second, two
// screenshots asked for, "q" at the end.
struct RecordedGame {
    // Starts as a bare header; the recorder's chunks are appended to it as blocks while the game
    // runs, which makes it a complete recording in memory.
    std::vector<uint8_t> file = Replay::header(Replay::Facts{});
    Replay::BlockWriter blocks;
    // Must be declared before m: the function given to m assigns it while m is being constructed,
    // and a later member would then be initialized over that value.
    std::shared_ptr<RecordingHost> recording; // in front of the scripted host
    ScriptedGame<> m{[this](std::shared_ptr<ScriptHost> script, const Screen& screen) {
        // Taken before the script is moved into the recorder, so that the callback for the
        // pointer's position can still reach it.
        ScriptHost* pointer = script.get();
        recording = std::make_shared<RecordingHost>(
            std::move(script), screen,
            [this](RecordingHost::Chunk c) {
                // Each chunk becomes one block. Its screenshots are delivered only after the block
                // is in the file, and end up in `shots` through the callbacks given to
                // requestScreenshot() below.
                const std::vector<uint8_t> b = blocks.block(c.body);
                file.insert(file.end(), b.begin(), b.end());
                for (auto& shot : c.shots) shot.deliver(shot.bits);
            },
            [pointer] { return pointer->mouse().where; });
        return recording;
    }};
    std::vector<Screen::Bits> shots;
    Screen::Bits end{};
    int64_t score = 0;

    RecordedGame() {
        ScriptHost* script = m.host.get();
        // The exception passes through the recorder and the game. The quit must be in the
        // recording all the same, which the replay test checks with walk.complete.
        script->onQuit = [] { throw Stop{}; };
        script->at(1.0, ScriptHost::click(Point(256, 150)));
        script->at(38.0, ScriptHost::click(Point(196, 329)));
        // Shots from 42 s to 71 s, the pointer moving from x = 100 to x = 390 in steps of 10.
        for (int i = 0; i < 30; ++i)
            script->at(42.0 + i, ScriptHost::moveMouse(Point(100 + 10 * i, 120)),
                       ScriptHost::click(Point(100 + 10 * i, 120)));
        // One screenshot before the game starts at 38 s and one while it is played, so the two
        // pictures differ. Both ask for scale 2, which the recording keeps; the bits delivered are
        // those of the plain screen.
        for (double t : {20.0, 55.0})
            script->at(t, ScriptHost::call([this](ScriptHost&) {
                           recording->requestScreenshot(
                               [this](const Screen::Bits& b) { shots.push_back(b); }, 2);
                       }));
        script->at(75.0, ScriptHost::key("q"));
        try {
            m.game.run();
        } catch (const Stop&) {
        }
        // The screen outlives the unwinding, so this is the picture at the quit, for comparison
        // with the end of the replay.
        m.screen.snapshot(end);
        score = m.game.gScore1;
    }
};

// The game is played once, at the first call, and shared by the tests after it. It has to stay
// where it was built, since its callbacks hold `this`, and it is const so that no test changes it
// for another.
const RecordedGame& recorded() {
    static const RecordedGame game;
    return game;
}

struct Replayed {
    ReplayMachine m;
    std::vector<Screen::Bits> shots;
    std::vector<int64_t> scales;
    std::optional<ReplayHost::Ending> ending;

    // Plays the whole recording inside the constructor; afterwards the members hold the outcome.
    // `ending` stays empty if onEnd was never called, so tests assert it before using it.
    explicit Replayed(Replay::File file) {
        ReplayHost::Hooks hooks;
        // Takes the picture at the moment the replay reaches the mark, from the screen the
        // replayed game draws on, so it can be compared bit for bit with the one taken while
        // recording.
        hooks.onScreenshot = [this](int64_t, int64_t scale) {
            scales.push_back(scale);
            shots.emplace_back();
            m.screen.snapshot(shots.back());
        };
        hooks.onEnd = [this](const ReplayHost::Ending& e) {
            // Stored before the throw, which leaves the game and comes back only at the catch
            // below.
            ending = e;
            throw Stop{};
        };
        // Host and game share m.screen, so a check in the recording is held against what the
        // replayed game has drawn.
        m.build(std::make_shared<ReplayHost>(std::move(file), m.screen, std::move(hooks)));
        try {
            m.game->run();
        } catch (const Stop&) {
        }
    }
    Screen::Bits screen() const {
        Screen::Bits b;
        m.screen.snapshot(b);
        return b;
    }
};

// The overload for finished bytes, where the other one builds them from records. On an error the
// failure is noted first, and std::get then throws, so the caller never goes on without a file.
Replay::File fileOf(const std::vector<uint8_t>& bytes) {
    auto read = Replay::read(bytes);
    if (auto* error = std::get_if<std::string>(&read)) ADD_FAILURE() << *error;
    return std::get<Replay::File>(read);
}

} // namespace

TEST(ReplayGame, AReplayShowsTheRecordedScreenshotsAndEndAndGetsTheScore) {
    const RecordedGame& r = recorded();
    ASSERT_EQ(r.shots.size(), 2u);
    ASSERT_GT(r.score, 0); // the game was played
    const RecordWalk walk(fileOf(r.file));
    EXPECT_TRUE(walk.complete);
    EXPECT_EQ(walk.count(Kind::screenshot), 2);
    // The "q" is due at 75 s; 0.1 s allows six ticks for the game to take the key and quit.
    EXPECT_NEAR(TickClock::startOf(walk.tick), 75.0, 0.1);

    Replayed p(walk.file);
    ASSERT_TRUE(p.ending);
    EXPECT_EQ(p.ending->describe(), "ok");
    EXPECT_EQ(p.m.game->gScore1, r.score);
    EXPECT_TRUE(p.screen() == r.end);
    ASSERT_EQ(p.shots.size(), 2u);
    EXPECT_EQ(p.scales, (std::vector<int64_t>{2, 2})); // as the shots were saved
    EXPECT_TRUE(p.shots[0] == r.shots[0]);
    EXPECT_TRUE(p.shots[1] == r.shots[1]);
    // Were both pictures the same, the comparisons above could not tell whether the replay had
    // taken them at the right moments.
    EXPECT_FALSE(r.shots[0] == r.shots[1]);
}

// The records as they were, one of them changed.
TEST(ReplayGame, AGameThatAsksForWhatTheRecordingLacksEndsTheReplayThere) {
    // Has to live to the end of the test: the file records in `records`, and in each changed copy,
    // point into its body.
    const Replay::File file = fileOf(recorded().file);
    std::vector<Record> records = recordsOf(file);
    // Changes a copy and encodes it anew, so frame and checksum are right and the replay meets the
    // change itself. All records go into one block.
    auto rewritten = [&](auto change) {
        std::vector<Record> changed = records;
        change(changed);
        Replay::Encoder e;
        Replay::BlockWriter blocks;
        for (const Record& r : changed) e.add(r);
        std::vector<uint8_t> bytes = Replay::header(Replay::Facts{});
        const std::vector<uint8_t> b = blocks.block(e.take());
        bytes.insert(bytes.end(), b.begin(), b.end());
        return fileOf(bytes);
    };
    // Gives records.size() when there is no such record, which is what the assertion on `check`
    // rules out.
    auto firstOf = [&](Kind kind) {
        return static_cast<size_t>(std::find_if(records.begin(), records.end(),
                                                [&](const Record& r) { return r.kind == kind; }) -
                                   records.begin());
    };
    // Also an index for the changes below. The first case uses read + 1 as the number of the call,
    // which is right as long as no mark comes before the first file read.
    const size_t read = firstOf(Kind::fileRead);
    // An ending numbers the game's calls from 1 and leaves marks out, so a call's number is the
    // calls before it plus one.
    auto callsBefore = [&](size_t end) {
        return std::count_if(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(end),
                             [](const Record& r) { return !Replay::isMark(r.kind); });
    };
    // The quit is the last call, so the total is also its number.
    const auto calls = callsBefore(records.size());
    const size_t check = firstOf(Kind::check);
    ASSERT_LT(check, records.size());
    struct Case {
        const char* what;
        std::function<void(std::vector<Record>&)> change;
        std::string ending;
        std::string damage = "";
    };
    // In an ending, "expected" is what the recording holds and "got" what the game did: with a
    // volume record in place of the read, the game still asks for the file. A check is no call, so
    // one that does not match is reported at the next call, here a clock reading. Cutting the
    // records gives "cut", but a host's end after the same read gives "ok".
    const std::vector<Case> cases = {
        {"a read turned into a volume",
         [&](std::vector<Record>& r) { r[read] = Record::numbered(Kind::volume, 3); },
         "desync call=" + std::to_string(read + 1) + " expected=soundVolume got=readFile"},
        {"cut off after the read", [&](std::vector<Record>& r) { r.resize(read + 1); }, "cut"},
        {"a check of another screen", [&](std::vector<Record>& r) { r[check].number ^= 1; },
         "desync call=" + std::to_string(callsBefore(check) + 1) + " expected=check got=now"},
        {"the host ended it after the read",
         [&](std::vector<Record>& r) {
             r.resize(read + 1);
             r.push_back(Record::of(Kind::hostEnd));
         },
         "ok"},
        {"a second clock after the read: damage, where the recording ends",
         [&](std::vector<Record>& r) {
             // The file reads without complaint, since the second clock is encoded properly; only
             // the walk finds it. The replay plays up to it, ends as cut and gives the reason in
             // `damage`.
             r.insert(r.begin() + static_cast<std::ptrdiff_t>(read) + 1, Record::clock(3.0));
         },
         "cut", "the clock starts twice"},
        {"no quit at the end",
         [&](std::vector<Record>& r) { r.back() = Record::numbered(Kind::volume, 1); },
         "desync call=" + std::to_string(calls) + " expected=soundVolume got=quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Replayed p(rewritten(c.change));
        ASSERT_TRUE(p.ending);
        EXPECT_EQ(p.ending->describe(), c.ending);
        EXPECT_EQ(p.ending->damage, c.damage);
    }
}

// Between the game's own readings the pointer goes into the recording as marks, at most
// one a tick, and a replay's viewer sees it where the player had it.
TEST(ReplayGame, ThePointerIsMarkedOnceATickWhileTheGameDoesNotAsk) {
    auto script = std::make_shared<ScriptHost>();
    // The last move comes at 0.001 + 39 / 1200 = 0.0335 s, just over two ticks from the start.
    for (int i = 0; i < 40; ++i) // twenty moves a tick for two ticks
        script->at(0.001 + i / 1200.0, ScriptHost::moveMouse(Point(10 + i, 20)));
    Screen screen;
    // The chunks' bare records without header or blocks, which the cursor below walks directly.
    std::vector<uint8_t> body;
    RecordingHost host(
        script, screen,
        [&](RecordingHost::Chunk c) { body.insert(body.end(), c.body.begin(), c.body.end()); },
        [&script] { return script->mouse().where; });
    // Only the clock is read, never the mouse, so the pointer can reach the recording only as
    // marks. 60 idles make 0.1 s, well past the last move.
    for (int i = 0; i < 60; ++i) { // six ticks of the scripted host's 1/600 s idles
        host.now();
        host.idle();
    }
    host.quit();
    std::vector<Point> marked;
    Replay::Cursor cursor(body);
    for (Record r; cursor.next(r) == Replay::Cursor::Step::record;)
        if (r.kind == Kind::pointer) marked.push_back(r.mouse.where);
    ASSERT_FALSE(marked.empty());
    // Forty moves, but only a few ticks to mark them in.
    EXPECT_LE(marked.size(), 4u);
    // The last move's place, 10 + 39 = 49: thinning the marks out must not lose where the pointer
    // came to rest.
    EXPECT_EQ(marked.back(), Point(49, 20));
}

// Another program version is said, and plays; "1.0" and "1.0.0" are one version.
TEST(ReplayFormat, AnotherProgramVersionIsSaidOnceAndTrailingZerosAreTheSameVersion) {
    struct Case {
        const char* program;
        bool said;
    };
    // The rows with 1.0 and 1.0.0 expect no note, so they hold only while programVersion is that
    // same version; raising it means changing them.
    const Case cases[] = {{Replay::programVersion, false},
                          {"kiv-tesmarok 1.0", false},
                          {"kiv-tesmarok 1.0.0", false},
                          {"kiv-tesmarok 0.9", true},
                          {"kiv-tesmarok 1.0.1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Replay::Facts facts;
        facts.program = c.program;
        const auto note = Replay::versionNote(facts);
        EXPECT_EQ(note.has_value(), c.said);
        if (note) {
            // The note has to name the program as the recording gives it, so the user learns which
            // version made it.
            EXPECT_NE(note->find(c.program), std::string::npos);
        }
    }
}
