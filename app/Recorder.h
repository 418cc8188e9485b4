// Recorder.h — the desktop's recording of a run: a recording host in front of the real
// one, and a writer thread that compresses what it hands over into blocks of the file
// and saves the screenshots marked in it. The file is made by the Replays directory's
// rotation (ReplayRotation) or, for --record, by openForRecord.
//
//   ReplayRotation::Made made = rotation.begin(now);
//   Recorder recorder(made.path, made.descriptor, appHost, screen);
//   Toolbox tb(recorder.host(), screen);
//   ...
//   recorder.finish(); // at Ctrl+Q or the window's close: the run's end, then close()
//   recorder.close();  // before the process ends: waits until all is written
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

#include "replay/RecordingHost.h"

class Recorder {
public:
    // Starts writing into `descriptor`, open for writing on `file` (the recorder closes
    // it); with -1 the recorder records nothing. `pointer` is the host's pointer as it is
    // (RecordingHost::Pointer).
    Recorder(std::filesystem::path file, int descriptor, std::shared_ptr<MacHost> inner,
             const Screen& screen, RecordingHost::Pointer pointer);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::shared_ptr<RecordingHost> host() const { return host_; }
    // Writes what was handed over and stops the writer; later hand-offs are dropped.
    void close();
    // Ends the recording at the game's next host call with the host's end mark, waits
    // (a second at most) until that last block is written, and closes.
    void finish();
    // A write failed, so nothing after it was recorded. Safe from any thread.
    bool stopped() const { return stopped_.load(); }
    // What the window's title says then.
    static constexpr const char* stoppedTitle = "Kiv Tesmarok (not recording: the disk refused)";

    // The file of --record, open for writing: made new, or emptied when `replace` is set
    // (--overwrite); -1 after one line on standard error when it cannot be, or is there
    // and must not be replaced.
    static int openForRecord(const std::filesystem::path& file, bool replace);

private:
    void take(RecordingHost::Chunk chunk); // from the game thread
    void write();                          // the writer thread
    // Writes the bytes; on the first failure, the notice and no more.
    void put(const std::vector<uint8_t>& bytes);
    void refused(std::error_code error); // the notice, once

    const std::filesystem::path file_;
    int out_ = -1;               // the open file, -1 once closed or when none could be made
    Replay::BlockWriter blocks_; // the writer thread's
    std::shared_ptr<RecordingHost> host_;

    std::atomic<bool> stopped_{false};

    std::mutex lock_; // guards queue_, closing_ and lastWritten_
    std::condition_variable wake_;
    std::condition_variable written_;
    std::deque<RecordingHost::Chunk> queue_;
    bool closing_ = false;
    bool lastWritten_ = false; // the chunk marked last has been written (or dropped)
    std::thread writer_;
};
