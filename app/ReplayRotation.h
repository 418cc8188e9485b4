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
// " game" once it counts, or " none" once it ended without a game); recordings the index
// does not know (from before it) count and are older than every one it knows, in the
// order of their names. When in doubt, a recording is kept: a run the index marks
// neither way that no longer runs (killed, or its index could not be written on a full
// disk) counts as one that played a game, and an index that cannot be read removes
// nothing. When runs are sent to a world table, a counting run beyond the five that has
// no answer yet (no FILE.sent beside it) is kept too, up to the 50 newest such; a
// recording's .sent marker goes with it, and one left without its recording is removed.
// Only regular files are looked at: a FIFO or a directory with a run's name is not ours.
// The directory's lock (".lock") makes two runs starting together take turns.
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
    // The rotation runs on the user-interface thread, so it waits for a lock kept by
    // another program a few frames at most (another run of the game keeps it a moment).
    static constexpr double lockPatience = 0.25;

    // The most counting runs without an answer kept beyond the five, when runs are sent.
    static constexpr size_t keptUnsent = 50;
    static constexpr const char* sentMark = ".sent";

    // `sending`: the runs go to a world table, and those without an answer are kept.
    explicit ReplayRotation(std::filesystem::path directory, bool sending = false);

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
    // The run recording into `file` has ended; if it never counted, the index says so,
    // and the next run's start removes it.
    void ended(const std::filesystem::path& file);

    // "2026-12-22-063015.ktreplay" for a run that started then, local time.
    static std::string nameFor(std::chrono::system_clock::time_point start);

private:
    enum class Mark { unknown, game, none };
    struct Run {
        std::string name;
        Mark mark = Mark::game;
    };
    struct Listing {
        std::vector<Run> runs; // oldest first
        bool doubtful = false; // the index could not be read: nothing is removed
    };
    // Every recording in the directory. Under the lock.
    Listing runs() const;
    // Removes what the rules let go (with `ending`, runs that ended without a game too)
    // and writes the index. Under the lock.
    void keep(const Listing& listing, bool ending);
    // The run counts among the kept ones.
    bool counting(const Run& run) const;
    bool sent(const std::string& name) const;
    void removeOrphanMarkers() const;
    // The run's line in the index gets `mark`, unless it has one. Under the lock.
    void mark(const std::filesystem::path& file, Mark mark);

    const std::filesystem::path directory;
    const bool sending;
    DirectoryLock lock;
};
