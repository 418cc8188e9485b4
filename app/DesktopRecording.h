// DesktopRecording.h — the desktop's side of a run's recording, around the one rule every
// host shares (host/RunRecording): the file the run goes into (--record's, or a new one in
// Replays/ made by the rotation), its writer (Recorder), the rotation told when the run
// comes to count, and the world table's client, which sends the run when it has ended.
//
//   auto run = DesktopRecording::start(where, appHost, screen); // none: not recorded
//   Toolbox tb(run ? run->host() : appHost, screen);
//   run->tick();   // once a tick, on the window's thread
//   run->finish(); // at the quit: the end written, the run sent (5 s at most)
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/Recorder.h"
#include "app/ReplayRotation.h"
#include "app/ScoreClient.h"
#include "host/InputHost.h"
#include "host/RunRecording.h"

class DesktopRecording {
public:
    // How long the quit waits for the run's answer, with the window gone.
    static constexpr double scoreWaitSeconds = 5;

    struct Where {
        std::optional<std::filesystem::path> record; // --record's file, else Replays/
        int recordInto = -1; // --record's file, opened before the window (openForRecord)
        std::optional<std::filesystem::path> dataDirectory; // none: no Replays/, nothing sent
        std::string scoreServer;                            // empty: the run is not sent
    };
    // The run recorded where `where` says, in front of `input`; none when there is neither
    // a --record file nor a data directory.
    static std::unique_ptr<DesktopRecording>
    start(const Where& where, std::shared_ptr<InputHost> input, const Screen& screen);
    DesktopRecording(const DesktopRecording&) = delete;
    DesktopRecording& operator=(const DesktopRecording&) = delete;

    std::shared_ptr<RecordingHost> host() const { return run.host(); }
    // Once a tick, on the window's thread: the rotation is told once the run counts.
    void tick();
    // A write failed, so nothing after it was recorded (the title says so).
    bool stopped() const { return recorder.stopped(); }
    // finish() sends the run to the world table (the window can go first).
    bool sends() const { return scores != nullptr; }
    // The recording's end written (a second at most), then the run sent and its answer
    // awaited (scoreWaitSeconds at most); what has no answer in time goes at the next start.
    void finish();

private:
    DesktopRecording(std::filesystem::path file, int descriptor,
                     std::unique_ptr<ReplayRotation> rotation, std::shared_ptr<InputHost> input,
                     const Screen& screen, int64_t startedAt);

    const std::filesystem::path file;
    std::unique_ptr<ReplayRotation> rotation; // Replays/'s, until the run counts
    Recorder recorder;
    RunRecording run;
    std::unique_ptr<ScoreClient> scores; // only for a player who asked for it
};
