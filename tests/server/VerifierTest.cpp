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
#include "support/RecordWalk.h"

namespace {

// The records, walked, with the file their bytes point into.
std::unique_ptr<RecordWalk> recordsOf(const std::vector<uint8_t>& bytes) {
    return std::make_unique<RecordWalk>(std::get<Replay::File>(Replay::read(bytes)));
}

// A whole, well-framed file of these records: what a forger's own writer would make.
std::vector<uint8_t> fileOf(const std::vector<Replay::Record>& records,
                            const Replay::Facts& facts = {}) {
    Replay::Encoder encoder;
    for (const auto& r : records) encoder.add(r);
    Replay::BlockWriter blocks;
    std::vector<uint8_t> file = Replay::header(facts);
    const std::vector<uint8_t> block = blocks.block(encoder.take());
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

// "score/wave/name" for each player, games apart by "|"; "-" for no name.
std::string summary(const Verdict& v) {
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
    fs::permissions(spinner, fs::perms::owner_all);
    struct Case {
        const char* what;
        Verifier::Limits limits;
    };
    Case cases[] = {{"CPU time", {}}, {"wall time", {}}};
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
        const pid_t child = fork();
        if (child == 0) {
            if (!Sandbox::confine()) _exit(3);
            c.attempt();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGSYS);
    }
}

TEST(Verdict, ItsLinesReadBackAsTheyWereWritten) {
    Verdict v;
    v.run = "1766000000-41d9a3b2c4000000";
    v.ticks = 999;
    v.games = {{{{12000, 5, "A b<>"}, {300, 2, std::nullopt}}, 10, 500}, {{{0, 1, ""}}, 600, 700}};
    const Verdict back = Verdict::parse(v.lines());
    EXPECT_EQ(back.refusal, "");
    EXPECT_EQ(back.games, v.games);
    EXPECT_EQ(back.ticks, 999);
    EXPECT_EQ(back.run, v.run);

    const Verdict no = Verdict::parse(Verdict::refused("desync", "call=5 expected=mouse").lines());
    EXPECT_EQ(no.refusal, "desync");
    EXPECT_EQ(no.detail, "call=5 expected=mouse");
    for (const char* broken : {"", "run r\ngame 1 2\nplayer 5 1 -\n", "run r\nplayer 1 2 -\nok 3\n",
                               "run r\ngame x\nok 1\n", "game 1 2\nplayer 5 1 -\nok 3\n"}) {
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
