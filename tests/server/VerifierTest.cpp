// VerifierTest.cpp — recordings through the real verifying child: what the kept games
// prove, what forged and damaged files are refused for, and the walls around the child.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <variant>

#include "ServerWorld.h"
#include "replay/Replay.h"
#include "server/Sandbox.h"
#include "server/Verifier.h"
#include "server/VerifyChild.h"

namespace {

// "score/wave/name" for each player, games apart by "|"; "-" for no name.
std::string summary(const Verdict& v) {
    // Players of one game are apart by a space, as in "300/2/- 500/3/Ada". A verdict without games
    // gives an empty string, and an empty name leaves nothing after the slash, unlike no name.
    std::string s;
    for (const auto& g : v.games) {
        if (!s.empty()) s += " | ";
        for (size_t p = 0; p < g.players.size(); ++p)
            s += (p ? " " : "") + std::to_string(g.players[p].score) + "/" +
                 std::to_string(g.players[p].wave) + "/" + g.players[p].name.value_or("-");
    }
    return s;
}

Verdict verified(const std::vector<uint8_t>& bytes, Verifier::Limits limits = {}) {
    return Verifier(KT_SERVER_PROGRAM, limits).verify(bytes);
}

// The kept ten-minute run, with its recorded score file changed to hold a table of
// forged scores: the game shows them, but only play makes claims.
std::vector<uint8_t> forgedTable() {
    const auto kept = recordsOf(keptRecording("ten-minutes"));
    std::vector<Replay::Record> records = kept->records;
    std::vector<uint8_t> table(260, 0);
    for (size_t k = 0; k < 10; ++k) {
        table[26 * k + 1] = 0x0F; // 0x000F4240 = 1,000,000
        table[26 * k + 2] = 0x42;
        table[26 * k + 3] = 0x40;
        table[26 * k + 4] = 'F';
    }
    for (auto& r : records)
        if (r.kind == Replay::Record::Kind::fileRead) r = Replay::Record::file(&table);
    return fileOf(records);
}

// The first mouse record moved before the clock reading just ahead of it.
std::vector<uint8_t> reordered() {
    const auto kept = recordsOf(keptRecording("setup-level3"));
    std::vector<Replay::Record> records = kept->records;
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i].kind == Replay::Record::Kind::mouse &&
            records[i - 1].kind == Replay::Record::Kind::now) {
            std::swap(records[i], records[i - 1]);
            break;
        }
    return fileOf(records);
}

} // namespace

TEST(Verifier, ClaimsComeFromTheReplayAndForgeriesAreRefused) {
    const std::string tenMinutes = "7025/6/- | 2975/4/- | 2900/4/-";
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> bytes;
        std::string refusal;
        std::string games;
    };
    const Case cases[] = {
        {"a run quit in its first wave", [] { return keptRecording("quit-in-wave"); }, "", ""},
        {"a game at level 3", [] { return keptRecording("setup-level3"); }, "", "3000/7/-"},
        {"three games in ten minutes", [] { return keptRecording("ten-minutes"); }, "", tenMinutes},
        {"forged scores in the recorded score file", forgedTable, "", tenMinutes},
        {"a two-player run quit during a game", [] { return keptRecording("two-players"); }, "",
         ""},
        {"a byte changed",
         [] {
             auto b = keptRecording("setup-level3");
             b[b.size() / 2] ^= 0x20;
             return b;
         },
         "damaged", ""},
        {"cut inside a block",
         [] {
             auto b = keptRecording("setup-level3");
             b.erase(b.end() - 7, b.end());
             return b;
         },
         "damaged", ""},
        {"records reordered", reordered, "desync", ""},
        {"made by another version",
         [] {
             Replay::Facts other;
             other.program = "kiv-tesmarok 0.9";
             return fileOf(recordsOf(keptRecording("setup-level3"))->records, other);
         },
         "version", ""},
        {"not a recording", [] { return std::vector<uint8_t>(1000, 'x'); }, "damaged", ""},
        {"nothing", [] { return std::vector<uint8_t>{}; }, "damaged", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Verdict v = verified(c.bytes());
        EXPECT_EQ(v.refusal, c.refusal) << v.detail;
        EXPECT_EQ(summary(v), c.games);
        if (c.refusal.empty()) {
            EXPECT_GT(v.ticks, 0);
        }
    }
}

TEST(Verifier, AChildThatOverrunsItsLimitsIsStopped) {
    TempDirectory dir;
    const fs::path spinner = dir.path / "spin";
    { std::ofstream(spinner) << "#!/bin/sh\nwhile :; do :; done\n"; }
    // A file made by ofstream is not executable. A missing program ends as "limits" too (the last
    // check below), so a script that never started could pass unnoticed.
    fs::permissions(spinner, fs::perms::owner_all);
    struct Case {
        const char* what;
        Verifier::Limits limits;
    };
    Case cases[] = {{"CPU time", {}}, {"wall time", {}}};
    // Each case tightens one limit and leaves the other at its default. The endless loop uses up
    // both kinds of time, and both end in the same refusal, so only the trace tells the cases
    // apart.
    cases[0].limits.child.cpuSeconds = 1;
    cases[1].limits.wallSeconds = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        const Verdict v = Verifier(spinner.string(), c.limits).verify({1, 2, 3});
        EXPECT_EQ(v.refusal, "limits");
        // Only a hang fails here: the limit is a second, the bound half a minute.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
    EXPECT_EQ(Verifier((dir.path / "none").string(), {}).verify({1}).refusal, "limits");
}

// Once confined, a process that opens a file is killed on the spot.
TEST(Sandbox, AConfinedProcessCannotOpenFilesOrSockets) {
    struct Case {
        const char* what;
        std::function<void()> attempt;
    };
    const Case cases[] = {
        {"open", [] { open("/etc/hostname", O_RDONLY); }},
        {"socket", [] { socket(AF_INET, SOCK_STREAM, 0); }},
        {"fork", [] { fork(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The attempt runs in a child because the expected outcome kills the process. _exit skips
        // the exit handlers inherited from the test program. Status 3 says confinement failed, 0
        // that the attempt was survived; both fail the check below.
        const pid_t child = fork();
        if (child == 0) {
            if (!Sandbox::confine()) _exit(3);
            c.attempt();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        // SIGSYS is what the kernel sends for a system call its filter forbids, so a child that
        // crashed some other way does not pass.
        EXPECT_EQ(WTERMSIG(status), SIGSYS);
    }
}

TEST(Verdict, ItsLinesReadBackAsTheyWereWritten) {
    Verdict v;
    v.ticks = 999;
    v.keys = {std::string(64, 'a'), std::string(64, 'b')};
    v.games = {{{{12000, 5, "A b<>"}, {300, 2, std::nullopt}}, 10, 500}, {{{0, 1, ""}}, 600, 700}};
    const Verdict back = Verdict::parse(v.lines());
    EXPECT_EQ(back.refusal, "");
    EXPECT_EQ(back.games, v.games);
    EXPECT_EQ(back.ticks, 999);
    EXPECT_EQ(back.keys, v.keys);

    const Verdict no = Verdict::parse(Verdict::refused("desync", "call=5 expected=mouse").lines());
    EXPECT_EQ(no.refusal, "desync");
    EXPECT_EQ(Verdict::parse(Verdict::refused("too long", "6 hours").lines()).refusal, "too long");
    EXPECT_EQ(no.detail, "call=5 expected=mouse");
    for (const char* broken : {"", "game 1 2 k\nplayer 5 1 -\n", "player 1 2 -\nok 3\n",
                               "game x\nok 1\n", "game 1 2\nplayer 5 1 -\nok 3\n"}) {
        SCOPED_TRACE(broken);
        EXPECT_EQ(Verdict::parse(broken).refusal, "limits");
    }
}

// The child writes its answer without the C library's streams, which would ask what
// the output is (an ioctl the filter forbids) when it is not a pipe.
TEST(Verifier, TheChildAnswersOnAnyStandardOutput) {
    TempDirectory dir;
    const fs::path recording = fs::path(KT_SOURCE_DIR) / "tests/replays/setup-level3.ktreplay";
    const std::string command = std::string(KT_SERVER_PROGRAM) + " --verify < '" +
                                recording.string() + "' > '" + (dir.path / "out").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Verdict::parse(wholeFile(dir.path / "out")).games.size(), 1u);
    EXPECT_EQ(std::system((command + " 2>/dev/null >/dev/null").c_str()), 0);
}

namespace {

bool isCall(const Replay::Record& r) {
    using Kind = Replay::Record::Kind;
    return r.kind != Kind::screenshot && r.kind != Kind::hostEnd && r.kind != Kind::check &&
           r.kind != Kind::pointer;
}

// The most calls the recording has in one tick.
int64_t mostCallsInATick(const std::vector<Replay::Record>& records) {
    int64_t most = 0;
    int64_t calls = 0;
    int64_t tick = 0;
    for (const auto& r : records) {
        if (r.kind == Replay::Record::Kind::now && r.number != tick) {
            tick = r.number;
            calls = 0;
        }
        if (isCall(r)) most = std::max(most, ++calls);
    }
    return most;
}

// The recording with one round of its game's wait (the calls from one clock reading to
// the next in the same tick) made `rounds` times longer: what a host whose clock never
// moves would record, a game held in one tick at the cost of the verifier's time.
std::vector<uint8_t> heldInOneTick(const std::vector<uint8_t>& file, int64_t rounds) {
    const auto walk = recordsOf(file);
    std::vector<Replay::Record> records = walk->records;
    using Kind = Replay::Record::Kind;
    const auto nextClock = [&](size_t from) {
        size_t at = from + 1;
        while (at < records.size() && records[at].kind != Kind::now) ++at;
        return at;
    };
    const auto kinds = [&](size_t from, size_t to) {
        std::vector<Kind> k;
        for (size_t i = from; i < to; ++i) k.push_back(records[i].kind);
        return k;
    };
    // A round of the wait: from a clock reading to the next in the same tick, the same
    // calls as the round after it.
    for (size_t i = 1; i < records.size(); ++i) {
        if (records[i].kind != Kind::now) continue;
        const size_t next = nextClock(i);
        const size_t after = next < records.size() ? nextClock(next) : next;
        if (after >= records.size() || records[next].number != records[i].number ||
            records[after].number != records[i].number || kinds(i, next) != kinds(next, after))
            continue;
        std::vector<Replay::Record> more;
        for (int64_t k = 0; k < rounds; ++k)
            more.insert(more.end(), records.begin() + static_cast<std::ptrdiff_t>(i),
                        records.begin() + static_cast<std::ptrdiff_t>(next));
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(i), more.begin(), more.end());
        break;
    }
    return fileOf(records);
}

} // namespace

// The bounds on a verification's cost leave real play far inside them: the kept games,
// recorded on the desktop, make at most a quarter of the calls a tick allowed and unpack
// to at most half the bytes a second.
TEST(Verifier, RealPlayIsWellInsideTheCostBounds) {
    for (const char* name : {"setup-level3", "ten-minutes", "two-players", "quit-in-wave"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = keptRecording(name);
        const auto walk = recordsOf(bytes);
        const int64_t calls = mostCallsInATick(walk->records);
        const double unpacked = static_cast<double>(walk->file.body.size());
        const double perSecond =
            unpacked * Replay::ticksPerSecond / static_cast<double>(walk->tick);
        const double perByte = unpacked / static_cast<double>(bytes.size());
        std::printf("%s: %lld calls a tick at most, %.0f unpacked bytes a second, %.1f per byte\n",
                    name, static_cast<long long>(calls), perSecond, perByte);
        EXPECT_LE(calls * 4, VerifyChild::maxCallsPerTick);
        EXPECT_LE(perSecond * 2, VerifyChild::maxUnpackedPerSecond);
        EXPECT_LE(perByte * 2, VerifyChild::maxUnpackedPerPackedByte);
    }
}

// The recording with `marks` pointer marks, here and there on the screen, before its
// last record: bytes the game never asks for.
std::vector<uint8_t> paddedWithMarks(const std::vector<uint8_t>& file, int64_t marks) {
    const auto walk = recordsOf(file);
    std::vector<Replay::Record> records = walk->records;
    std::vector<Replay::Record> padding;
    uint32_t noise = 12345;
    Point last = walk->records.back().mouse.where;
    for (int64_t k = 0; k < marks; ++k) {
        noise = noise * 1103515245 + 12345;
        Point p(static_cast<int16_t>(noise >> 23), static_cast<int16_t>((noise >> 8) % 342));
        if (p == last) p.h = static_cast<int16_t>(p.h ^ 1); // a mark always moves
        padding.push_back(Replay::Record::pointerAt(p));
        last = p;
    }
    records.insert(records.end() - 1, padding.begin(), padding.end());
    return fileOf(records);
}

// The recording with its score file read made `size` zero bytes.
std::vector<uint8_t> withScoreFileOf(const std::vector<uint8_t>& file, size_t size) {
    const auto walk = recordsOf(file);
    std::vector<Replay::Record> records = walk->records;
    const std::vector<uint8_t> bytes(size, 0);
    for (auto& r : records)
        if (r.kind == Replay::Record::Kind::fileRead) r = Replay::Record::file(&bytes);
    return fileOf(records);
}

// Recordings that cost the verifier more than real play are refused for what they cost,
// before their replay or as it shows: a game held in one tick for many rounds of its
// wait (as a host whose clock never moves would record), a body that packs a thousand
// to one, and one that holds more bytes a second than play makes.
TEST(Verifier, WhatCostsMoreThanRealPlayIsRefused) {
    const std::vector<uint8_t> game = keptRecording("setup-level3");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string detail;
    };
    const Case cases[] = {
        {"held in one tick", heldInOneTick(game, 5000), "more calls in one tick than a host makes"},
        {"packed a thousand to one", withScoreFileOf(game, 8 << 20),
         "it unpacks to more than real play does"},
        {"more bytes a second", paddedWithMarks(game, 200000),
         "it holds more bytes a second than real play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.bytes.size(), size_t{1} << 20);
        const Verdict v = verified(c.bytes);
        EXPECT_EQ(v.refusal, "too costly") << v.detail;
        EXPECT_EQ(v.detail, c.detail);
    }
    // A few more rounds of the wait, as a slow host might make, still play.
    const Verdict few = verified(heldInOneTick(game, 3));
    EXPECT_EQ(few.refusal, "") << few.detail;
    EXPECT_EQ(few.games.size(), 1u);
}
