// Recorder.h — the desktop's writer of a run's recording: it takes what the run's
// recording host hands over (RunRecording::Writer) and a writer thread compresses it into
// blocks of the file and saves the screenshots marked in it. The file is made by the
// Replays directory's rotation (ReplayRotation) or, for --record, by openForRecord.
//
//   ReplayRotation::Made made = rotation.begin(now);
//   Recorder recorder(made.path, made.descriptor);
//   RunRecording run(appHost, screen, recorder, startedAt);
//   Toolbox tb(run.host(), screen);
//   ...
//   run.host()->requestEnd(); // at Ctrl+Q or the window's close: the run's end, then
//   recorder.closeAfterLast(); // waits until it is written, and closes
//
// Every write is checked: the first that fails stops the recording, with one line on
// standard error, and stopped() turns true for the window's title to say so.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "host/RunRecording.h"
#include "replay/RecordingHost.h"

class Recorder : public RunRecording::Writer {
public:
    // Starts writing into `descriptor`, open for writing on `file` (the recorder closes
    // it); with -1 the recorder records nothing.
    Recorder(std::filesystem::path file, int descriptor);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // RunRecording::Writer: the header is written at once, the hand-offs by the writer.
    void begin(const std::vector<uint8_t>& header) override;
    void take(RecordingHost::Chunk chunk) override; // from the game thread
    // Writes what was handed over and stops the writer; later hand-offs are dropped.
    void close();
    // Waits (a second at most) until the hand-off marked last (the recording's end) is
    // written, and closes.
    void closeAfterLast();
    // A write failed, so nothing after it was recorded. Safe from any thread.
    bool stopped() const { return stopped_.load(); }
    // What the window's title says then.
    static constexpr const char* stoppedTitle = "Kiv Tesmarok (not recording: the disk refused)";

    // The file of --record, open for writing: made new, or emptied when `replace` is set
    // (--overwrite); -1 after one line on standard error when it cannot be, or is there
    // and must not be replaced.
    static int openForRecord(const std::filesystem::path& file, bool replace);

private:
    void write(); // the writer thread
    // Writes the bytes; on the first failure, the notice and no more.
    void put(const std::vector<uint8_t>& bytes);
    void refused(std::error_code error); // the notice, once

    const std::filesystem::path file_;
    int out_ = -1;               // the open file, -1 once closed or when none could be made
    Replay::BlockWriter blocks_; // the writer thread's

    std::atomic<bool> stopped_{false};

    std::mutex lock_; // guards queue_, closing_ and lastWritten_
    std::condition_variable wake_;
    std::condition_variable written_;
    std::deque<RecordingHost::Chunk> queue_;
    bool closing_ = false;
    bool lastWritten_ = false; // the chunk marked last has been written (or dropped)
    std::thread writer_;
};
