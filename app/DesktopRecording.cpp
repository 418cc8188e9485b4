// DesktopRecording.cpp — the run's file chosen, counted and sent.
#include "app/DesktopRecording.h"

#include <chrono>
#include <utility>

// Picks the file a run goes into, then builds its recorder, its host and, when a score server is
// named, the client that sends it. A --record file wins over the data directory, and only a run
// kept in Replays/ gets a rotation. tick() passes the moment the run counts on to that rotation,
// and finish() closes the recording before the client sends it.
std::unique_ptr<DesktopRecording> DesktopRecording::start(const Where& where,
                                                          std::shared_ptr<InputHost> input,
                                                          const Screen& screen) {
    const auto now = std::chrono::system_clock::now();
    const int64_t startedAt =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    std::unique_ptr<DesktopRecording> made;
    if (where.record) {
        made.reset(new DesktopRecording(*where.record, where.recordInto, nullptr, std::move(input),
                                        screen, startedAt));
    } else if (where.dataDirectory) {
        auto rotation = std::make_unique<ReplayRotation>(*where.dataDirectory / "Replays");
        const ReplayRotation::Made file = rotation->begin(now);
        made.reset(new DesktopRecording(file.path, file.descriptor, std::move(rotation),
                                        std::move(input), screen, startedAt));
    } else {
        return nullptr;
    }
    // The runs not yet answered wait in Replays/, so without a data directory none is sent.
    if (!where.scoreServer.empty() && where.dataDirectory) {
        // A --record run is sent too if there is a data directory, so its path is passed apart
        // from Replays/.
        made->scores = std::make_unique<ScoreClient>(where.scoreServer,
                                                     *where.dataDirectory / "Replays", made->file);
        made->scores->sendUnsent();
    }
    return made;
}

// Members are initialised in declaration order: recorder reads the member file, as file_ is
// already moved from, and run needs recorder to exist.
DesktopRecording::DesktopRecording(std::filesystem::path file_, int descriptor,
                                   std::unique_ptr<ReplayRotation> rotation_,
                                   std::shared_ptr<InputHost> input, const Screen& screen,
                                   int64_t startedAt)
    : file(std::move(file_)), rotation(std::move(rotation_)), recorder(file, descriptor),
      run(std::move(input), screen, recorder, startedAt) {}

void DesktopRecording::tick() {
    // With no rotation, watch() is not called at all.
    if (!rotation || !run.watch()) return;
    rotation->counts(file);
    rotation.reset(); // counted once
}

void DesktopRecording::finish() {
    // The end has to be requested before the recorder closes, or it would miss the file.
    run.host()->requestEnd();
    recorder.closeAfterLast();
    if (!scores) return;
    // The whole run is sent once it is on the disk.
    scores->send(file);
    scores->finish(scoreWaitSeconds);
}
