// Recorder.h — the desktop's recording of a run: a recording host in front of the real
// one, and a writer thread that compresses what it hands over into blocks of the file
// and saves the screenshots marked in it. Also the Replays directory's names and its
// rotation: a run's file is named by its start, and the last five runs are kept.
//
//   Recorder recorder(Recorder::nextInRotation(data / "Replays", now), appHost, screen);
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
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "replay/RecordingHost.h"

class Recorder {
public:
    static constexpr size_t keptRuns = 5;
    static constexpr const char* extension = ".ktreplay";

    // Starts writing `file` (its directory made); a file that cannot be made leaves a
    // recorder that records nothing, after one line on standard error.
    Recorder(std::filesystem::path file, std::shared_ptr<MacHost> inner, const Screen& screen);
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

    // "2026-12-22-063015.ktreplay" for a run that started then, local time.
    static std::string nameFor(std::chrono::system_clock::time_point start);
    // The file for a run starting now in `directory`: the oldest runs there are deleted
    // so that, with it, `keptRuns` remain. Only files named like ours are counted.
    static std::filesystem::path nextInRotation(const std::filesystem::path& directory,
                                                std::chrono::system_clock::time_point start);

private:
    void take(RecordingHost::Chunk chunk); // from the game thread
    void write();                          // the writer thread
    // Writes the bytes and flushes them; on the first failure, the notice and no more.
    void put(const std::vector<uint8_t>& bytes);
    void refused(); // the notice, once

    const std::filesystem::path file_;
    std::FILE* out_ = nullptr;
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
