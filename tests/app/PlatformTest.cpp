// PlatformTest.cpp — what the desktop host asks of the system: one bounded read for every
// file from outside, atomic replacement through links, new files that must be new, and
// the data directory's lock with two real processes writing at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/Platform.h"
#include "game/ScoreFile.h"
#include "support/TempDirectory.h"
#include "support/WholeFile.h"

extern char** environ;

namespace {

std::span<const uint8_t> bytesOf(const std::string& text) {
    return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat facts {};
    ::stat(path.c_str(), &facts);
    return facts.st_mode & 07777;
}

// Writers started together: each waits until its standard input closes, which the
// parent does once all are running.
struct Writers {
    std::vector<pid_t> pids;
    int startLine[2] = {-1, -1};

    Writers() { EXPECT_EQ(::pipe(startLine), 0); }
    ~Writers() {
        if (startLine[1] >= 0) ::close(startLine[1]);
    }

    void start(const std::vector<std::string>& args) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, startLine[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, startLine[1]);
        std::vector<std::string> all{KT_DATA_WRITER};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, KT_DATA_WRITER, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        pids.push_back(pid);
    }

    // Opens the start line and waits for every writer to end, at most a minute each:
    // true when all ended with status 0.
    bool run() {
        ::close(startLine[0]);
        ::close(std::exchange(startLine[1], -1));
        bool allWell = true;
        for (pid_t pid : pids) allWell = waitFor(pid) && allWell;
        return allWell;
    }

    static bool waitFor(pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ADD_FAILURE() << "a writer hung";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

} // namespace

// A FIFO with no writer, a device, a huge sparse file: each is refused at once, with the
// system's reason, without waiting for a writer or filling the memory.
TEST(ReadWholeFile, ReadsOnlyARegularFileOfBoundedSize) {
    TempDirectory dir;
    TempDirectory::write(dir.path / "small", "Zoom=2\n");
    TempDirectory::write(dir.path / "limit", std::string(64, 'x'));
    TempDirectory::write(dir.path / "over", std::string(65, 'x'));
    ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path / "zero");
    std::filesystem::create_directories(dir.path / "directory");
    {
        std::ofstream sparse(dir.path / "sparse", std::ios::binary);
        sparse.seekp(2'000'000'000);
        sparse << 'x';
    }
    struct Case {
        std::string name;
        std::optional<ReadFailure> failure;
        std::string reason;
        size_t size;
    };
    const std::vector<Case> cases = {
        {"small", std::nullopt, "", 7},
        {"limit", std::nullopt, "", 64},
        {"over", ReadFailure::unreadable, "larger than 64 bytes", 0},
        {"sparse", ReadFailure::unreadable, "larger than 64 bytes", 0},
        {"fifo", ReadFailure::unreadable, "not a regular file", 0},
        {"zero", ReadFailure::unreadable, "not a regular file", 0},
        {"directory", ReadFailure::unreadable, "Is a directory", 0},
        {"missing", ReadFailure::absent, "No such file or directory", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileRead read = readWholeFile(dir.path / c.name, 64);
        EXPECT_EQ(read.failure, c.failure);
        EXPECT_EQ(read.reason, c.reason);
        EXPECT_EQ(read.bytes.size(), c.size);
    }
}

// The player's link stays a link to the file it named, and the file keeps its mode.
TEST(AtomicWrite, FollowsALinkAndKeepsThePermissions) {
    TempDirectory dir;
    std::filesystem::create_directories(dir.path / "real");
    const auto target = dir.path / "real" / "Preferences";
    TempDirectory::write(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    const auto link = dir.path / "Preferences";
    std::filesystem::create_symlink("real/Preferences", link);
    ASSERT_TRUE(writeFileAtomically(link, bytesOf("new")));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(wholeFile(target), "new");
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(TempDirectory::names(dir.path / "real"), std::vector<std::string>{"Preferences"});

    std::string whyNot;
    EXPECT_FALSE(writeFileAtomically(dir.path / "missing" / "file", bytesOf("x"), &whyNot));
    EXPECT_EQ(whyNot, "No such file or directory");
}

TEST(CreateNewFile, NeverOpensAFileThatIsThere) {
    TempDirectory dir;
    TempDirectory::write(dir.path / "precious", "kept");
    const NewFile there = createNewFile(dir.path / "precious");
    EXPECT_EQ(there.descriptor, -1);
    EXPECT_EQ(there.error, std::errc::file_exists);
    EXPECT_EQ(wholeFile(dir.path / "precious"), "kept");
    const NewFile made = createNewFile(dir.path / "fresh");
    EXPECT_GE(made.descriptor, 0);
    ::close(made.descriptor);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "fresh"));
}

// Two processes add one to a counter file 300 times each, reading and writing it with no
// atomic step: only the lock keeps them from losing additions.
TEST(DirectoryLock, TwoProcessesNeverLoseAnother) {
    TempDirectory dir;
    Writers writers;
    writers.start({dir.path.string(), "counter", "300"});
    writers.start({dir.path.string(), "counter", "300"});
    ASSERT_TRUE(writers.run());
    EXPECT_EQ(wholeFile(dir.path / "counter"), "600");
}

// Two runs of the game record five scores each into one score file at the same time:
// the file ends with all ten.
TEST(DirectoryLock, TwoRunsOfTheGameKeepEachOthersScores) {
    TempDirectory dir;
    Writers writers;
    writers.start({dir.path.string(), "scores", "20000", "5"});
    writers.start({dir.path.string(), "scores", "30000", "5"});
    ASSERT_TRUE(writers.run());
    const std::string file = wholeFile(dir.path / ScoreFile::fileName);
    HighScoreTable table{};
    ScoreFile::read(std::vector<uint8_t>(file.begin(), file.end()), table);
    std::vector<int64_t> scores;
    for (const HighScore& entry : table) scores.push_back(entry.score);
    EXPECT_EQ(scores, (std::vector<int64_t>{30005, 30004, 30003, 30002, 30001, 20005, 20004, 20003,
                                            20002, 20001}));
}
