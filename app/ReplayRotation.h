// ReplayRotation.h — the Replays directory: a run's file is named by its start and made
// new (never over another's), and the recordings of the five newest runs that started a
// game are kept, newest by the order the runs were made, whatever the clock said.
//
//   ReplayRotation rotation(data / "Replays");
//   ReplayRotation::Made made = rotation.begin(std::chrono::system_clock::now());
//   ...                        // the run is recorded into made.descriptor
//   rotation.counts(made.path); // once a game has been played a few seconds
//
// A run that never started a game (a mistyped command, a window closed at once, the
// title screens only) never pushes an older recording out: its file is kept only until
// the next run begins, or, while the run still goes on (it holds a lock on its file), as
// long as it does. The order of making and which runs started a game are kept in the
// directory's index file, ".runs" (one line per recording, oldest first: its name, then
// " game" once it counts); recordings the index does not know (from before it) count and
// are older than every one it knows, in the order of their names. The directory's lock
// (".lock") makes two runs starting together take turns.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Platform.h"
#include "host/RunRecording.h"

class ReplayRotation {
public:
    static constexpr size_t keptRuns = RunRecording::keptRuns;
    static constexpr const char* extension = ".ktreplay";
    static constexpr const char* indexName = ".runs";

    explicit ReplayRotation(std::filesystem::path directory);

    struct Made {
        std::filesystem::path path;
        int descriptor = -1; // open for writing; -1 when the file could not be made
    };
    // The directory made if missing, the recordings of earlier runs that never started a
    // game and have ended removed, and the new run's file made (and locked while open):
    // "2026-12-22-063015.ktreplay" by the start in local time, "-2", "-3"... when that name is
    // taken. A file that cannot be made is said on standard error, and the run goes unrecorded.
    Made begin(std::chrono::system_clock::time_point start);
    // The run recording into `file` started a game: it counts, and the oldest counting
    // recordings beyond the five newest are removed.
    void counts(const std::filesystem::path& file);

    // "2026-12-22-063015.ktreplay" for a run that started then, local time.
    static std::string nameFor(std::chrono::system_clock::time_point start);

private:
    struct Run {
        std::string name;
        bool counts = true;
    };
    // Every recording in the directory, oldest first. Under the lock.
    std::vector<Run> runs() const;
    // Removes the oldest counting runs beyond `keptRuns` and writes the index. Under the lock.
    void keep(std::vector<Run> all);

    const std::filesystem::path directory;
    DirectoryLock lock;
};
