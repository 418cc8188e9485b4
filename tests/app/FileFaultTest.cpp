// FileFaultTest.cpp — the desktop's file layer with each of its system calls failing in
// turn: every open, write, fsync, rename and flock that the score file's write, the
// settings' write, a recording, the Replays index and a screenshot make, failed one at a
// time with ENOSPC, EIO, EACCES and EINTR through the platform layer's seam. After each:
// no file torn (the old content or the whole new one), nothing lost that was kept before,
// no temporary file left, at most one line said (exactly one when the new content did not
// arrive, none for EINTR, which is retried), and the operation returned.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <sstream>

#include "app/AppHost.h"
#include "app/Platform.h"
#include "app/Preferences.h"
#include "app/Recorder.h"
#include "app/ReplayRotation.h"
#include "game/ScoreFile.h"
#include "support/TempDirectory.h"
#include "support/WholeFile.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> table(std::initializer_list<int64_t> scores) {
    HighScoreTable t{};
    t.fill(HighScore{0, " "});
    for (const int64_t score : scores) ScoreFile::enter(t, HighScore{score, "kept"});
    return ScoreFile::bytes(t);
}
std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// One operation of the file layer: what is in the directory before, the operation, and
// what may be there after it.
struct Operation {
    const char* what;
    std::function<void(const fs::path&)> before;
    std::function<void(const fs::path&)> run;
    // The file it writes, with its old and its new content (the old absent: none).
    std::string file;
    std::optional<std::string> old;
    std::string now;
    // Other whole states the file may be left in (a step of several that did not come).
    std::vector<std::string> between;
    // Files there before that must still be there, unchanged.
    std::vector<std::string> kept;
};

const std::string header = "KTREPLAY-header-bytes";

std::vector<Operation> operations() {
    return {
        {"the score file",
         [](const fs::path& d) {
             TempDirectory::write(d / ScoreFile::fileName, text(table({11000})));
         },
         [](const fs::path& d) {
             Preferences prefs(std::nullopt);
             AppHost host(d, prefs);
             // As the game does: the table read, the score entered, the table written;
             // a table it cannot read it never writes over.
             const auto read = host.readFile(ScoreFile::fileName);
             if (read && read->size() == table({}).size())
                 host.writeFile(ScoreFile::fileName, table({11000, 12000}));
         },
         ScoreFile::fileName,
         text(table({11000})),
         text(table({11000, 12000})),
         {},
         {}},
        {"the settings",
         [](const fs::path& d) { TempDirectory::write(d / "Preferences", "# mine\nZoom=2\n"); },
         [](const fs::path& d) {
             Preferences prefs(d / "Preferences");
             prefs.setInteger("Zoom", 1);
             prefs.flush();
         },
         "Preferences",
         "# mine\nZoom=2\n",
         "# mine\nZoom=1\n",
         {},
         {}},
        {"a recording",
         [](const fs::path&) {},
         [](const fs::path& d) {
             Recorder recorder(d / "run.ktreplay",
                               Recorder::openForRecord(d / "run.ktreplay", false));
             recorder.begin(std::vector<uint8_t>(header.begin(), header.end()));
         },
         "run.ktreplay",
         std::nullopt,
         header,
         {},
         {}},
        {"the Replays index",
         [](const fs::path& d) {
             TempDirectory::write(d / "2026-01-01-120000.ktreplay", "an old game");
             TempDirectory::write(d / "2026-01-02-120000.ktreplay", "another");
             TempDirectory::write(
                 d / ".runs", "2026-01-01-120000.ktreplay game\n2026-01-02-120000.ktreplay game\n");
         },
         [](const fs::path& d) {
             ReplayRotation rotation(d);
             const ReplayRotation::Made made =
                 rotation.begin(std::chrono::system_clock::from_time_t(1800000000));
             rotation.counts(made.path);
             if (made.descriptor >= 0) ::close(made.descriptor);
         },
         ".runs",
         "2026-01-01-120000.ktreplay game\n2026-01-02-120000.ktreplay game\n",
         "2026-01-01-120000.ktreplay game\n2026-01-02-120000.ktreplay game\n" +
             ReplayRotation::nameFor(std::chrono::system_clock::from_time_t(1800000000)) +
             " game\n",
         // The run's line not yet marked; or, when the first index write failed, the run
         // unknown to the index and so from before it, oldest.
         {"2026-01-01-120000.ktreplay game\n2026-01-02-120000.ktreplay game\n" +
              ReplayRotation::nameFor(std::chrono::system_clock::from_time_t(1800000000)) + "\n",
          ReplayRotation::nameFor(std::chrono::system_clock::from_time_t(1800000000)) +
              " game\n2026-01-01-120000.ktreplay game\n2026-01-02-120000.ktreplay game\n"},
         {"2026-01-01-120000.ktreplay", "2026-01-02-120000.ktreplay"}},
        {"a screenshot",
         [](const fs::path&) {},
         [](const fs::path& d) {
             const std::string png = "\x89PNG the picture";
             std::string whyNot;
             const auto bytes = std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size());
             if (!writeFileAtomically(d / "screenshot-001.png", bytes, &whyNot))
                 reportFileFailure(d / "screenshot-001.png", "written", whyNot);
         },
         "screenshot-001.png",
         std::nullopt,
         "\x89PNG the picture",
         {},
         {}},
    };
}

int linesIn(const std::string& text) {
    int lines = 0;
    for (const char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

constexpr SystemCall calls[] = {SystemCall::open, SystemCall::write, SystemCall::fsync,
                                SystemCall::rename, SystemCall::lock};
const char* nameOf(SystemCall call) {
    static constexpr const char* names[] = {"open", "write", "fsync", "rename", "flock"};
    return names[static_cast<size_t>(call)];
}

} // namespace

TEST(FileFaults, EveryFailingCallLeavesTheFilesWholeAndSaysOneLine) {
    struct Error {
        std::errc error;
        const char* name;
    };
    const Error errors[] = {{std::errc::no_space_on_device, "ENOSPC"},
                            {std::errc::io_error, "EIO"},
                            {std::errc::permission_denied, "EACCES"},
                            {std::errc::interrupted, "EINTR"}};
    int64_t points = 0;
    for (const Operation& op : operations()) {
        // The calls the operation makes when nothing fails, each a point to fail.
        std::array<int64_t, std::size(calls)> made{};
        {
            TempDirectory dir;
            op.before(dir.path);
            injectFault(std::nullopt);
            ::testing::internal::CaptureStderr();
            op.run(dir.path);
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << op.what;
            EXPECT_EQ(wholeFile(dir.path / op.file), op.now) << op.what;
            for (size_t k = 0; k < std::size(calls); ++k) made[k] = systemCallsMade(calls[k]);
        }
        for (size_t k = 0; k < std::size(calls); ++k)
            for (int64_t nth = 1; nth <= made[k]; ++nth)
                for (const Error& e : errors) {
                    SCOPED_TRACE(std::string(op.what) + ": " + nameOf(calls[k]) + " #" +
                                 std::to_string(nth) + " fails with " + e.name);
                    ++points;
                    TempDirectory dir;
                    op.before(dir.path);
                    std::map<std::string, std::string> keptBefore;
                    for (const std::string& name : op.kept)
                        keptBefore[name] = wholeFile(dir.path / name);
                    ::testing::internal::CaptureStderr();
                    injectFault(InjectedFault{calls[k], nth, e.error});
                    op.run(dir.path);
                    injectFault(std::nullopt);
                    const std::string said = ::testing::internal::GetCapturedStderr();
                    const bool exists = fs::exists(dir.path / op.file);
                    const std::string after = wholeFile(dir.path / op.file);
                    const bool arrived = exists && after == op.now;
                    const bool between =
                        std::find(op.between.begin(), op.between.end(), after) != op.between.end();
                    EXPECT_TRUE(arrived || between ||
                                (op.old ? exists && after == *op.old : !exists || after.empty()))
                        << "torn: \"" << after << "\"";
                    for (const auto& [name, content] : keptBefore)
                        EXPECT_EQ(wholeFile(dir.path / name), content) << name << " was lost";
                    for (const std::string& name : TempDirectory::names(dir.path))
                        EXPECT_EQ(name.find(".new-"), std::string::npos) << name << " was left";
                    if (e.error == std::errc::interrupted) {
                        EXPECT_TRUE(arrived);
                        EXPECT_EQ(said, "");
                    } else {
                        EXPECT_LE(linesIn(said), 1) << said;
                        EXPECT_TRUE(arrived || linesIn(said) == 1) << "nothing said";
                    }
                }
    }
    std::printf("file faults: %lld failure points covered\n", static_cast<long long>(points));
    RecordProperty("failure_points", static_cast<int>(points));
    EXPECT_GT(points, 0);
}
