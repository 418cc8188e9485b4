// DataWriter.cpp — kt_data_writer, one of the real writers of the data directory's
// tests: a process of its own that waits until its standard input closes (so that two
// start together), then writes into DIR what WHAT says, COUNT times.
//
//   kt_data_writer DIR counter COUNT      adds one to DIR/counter under the lock, COUNT times
//   kt_data_writer DIR scores BASE COUNT  records the scores BASE+1 ... BASE+COUNT one by
//                                         one, as the game does, through the host
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/AppHost.h"
#include "app/Platform.h"
#include "app/Preferences.h"
#include "game/Records.h"
#include "game/ScoreFile.h"

namespace {

void waitForTheStart() {
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

// Read and written without any atomic step, so that only the lock keeps two writers
// from losing each other's additions.
void addOne(const std::filesystem::path& file) {
    int64_t count = 0;
    std::ifstream(file) >> count;
    std::ofstream(file, std::ios::trunc) << count + 1;
}

// The game's table in memory, one score after another entering it and written back.
bool recordScores(const std::filesystem::path& directory, int64_t base, int64_t count) {
    Preferences prefs(std::nullopt);
    AppHost host(directory, prefs);
    HighScoreTable table{};
    table.fill(HighScore{0, " "});
    if (const auto bytes = host.readFile(ScoreFile::fileName)) ScoreFile::read(*bytes, table);
    for (int64_t k = 1; k <= count; ++k) {
        ScoreFile::enter(table, HighScore{base + k, "w" + std::to_string(base + k)});
        if (!host.writeFile(ScoreFile::fileName, ScoreFile::bytes(table))) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::filesystem::path directory = argv[1];
    const std::string what = argv[2];
    waitForTheStart();
    if (what == "counter") {
        DirectoryLock lock(directory / ".lock");
        for (int64_t k = 0; k < std::atoll(argv[3]); ++k) {
            const DirectoryLock::Hold hold(lock);
            addOne(directory / "counter");
        }
        return 0;
    }
    if (what == "scores" && argc == 5)
        return recordScores(directory, std::atoll(argv[3]), std::atoll(argv[4])) ? 0 : 1;
    return 2;
}
