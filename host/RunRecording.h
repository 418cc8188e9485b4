// RunRecording.h — one run recorded on an interactive host (the desktop window, the
// browser page), and the rule that says which runs count among the kept ones. Each host
// keeps the bytes its own way (a file and a writer thread, the page's storage); what the
// recording holds and when a run counts are decided here, once for both.
//
//   RunRecording run(inputHost, screen, writer, unixSecondsNow);
//   Toolbox tb(run.host(), screen);
//   ...
//   if (run.watch()) rotation.counts(file); // once a tick: true once, when the run counts
//
// A run counts once a game's wave has gone on for `aGameAtLeast` in a row: the game pins
// the cursor to the aiming band only then (and to the whole screen otherwise). A run that
// never did (a mistyped command, a window closed at once, the title screens only) pushes
// no older recording out; the hosts keep the `keptRuns` newest runs that count.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/InputHost.h"
#include "quickdraw/Screen.h"
#include "replay/RecordingHost.h"

class RunRecording {
public:
    // Seconds of a wave in a row, on the host's clock (which stands still while the
    // window or the page is away), after which the run has played a game.
    static constexpr double aGameAtLeast = 5.0;
    // How many of the newest runs that count each host keeps.
    static constexpr size_t keptRuns = 5;

    // Where the host keeps the recording's bytes: first the file's header, then each
    // hand-off of the recording host, on the game's thread, which take() must not block.
    class Writer {
    public:
        virtual ~Writer() = default;
        virtual void begin(const std::vector<uint8_t>& header) = 0;
        virtual void take(RecordingHost::Chunk chunk) = 0;
    };

    // Hands `writer` the header of a run that started at `startedAt` (Unix seconds) and
    // makes the recording host in front of `input`, whose aim marks read the input's own
    // view of the pointer. `writer` must outlive the recording host.
    RunRecording(std::shared_ptr<InputHost> input, const Screen& screen, Writer& writer,
                 int64_t startedAt);

    std::shared_ptr<RecordingHost> host() const { return host_; }

    // Once a tick, on the thread that feeds the input: looks at the cursor's pin and the
    // host's clock. True at the one look at which the run comes to count.
    bool watch();
    // The run has played a game: its recording counts among the kept ones.
    bool counts() const { return counts_; }

private:
    std::shared_ptr<InputHost> input_;
    std::shared_ptr<RecordingHost> host_;
    std::optional<double> waveSince_; // the cursor pinned to the aiming band since
    bool counts_ = false;
};
