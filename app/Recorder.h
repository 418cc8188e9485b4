// Recorder.h — the desktop's recording of a run: a recording host in front of the real
// one, and a writer thread that compresses what it hands over into blocks of the file
// and saves the screenshots marked in it. Also the Replays directory's names and its
// rotation: a run's file is named by its start, and the last five runs are kept.
//
//   Recorder recorder(Recorder::nextInRotation(data / "Replays", now), appHost, screen);
//   Toolbox tb(recorder.host(), screen);
//   ...
//   recorder.close(); // before the process ends: waits until all is written
#pragma once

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

    // "2026-12-22-063015.ktreplay" for a run that started then, local time.
    static std::string nameFor(std::chrono::system_clock::time_point start);
    // The file for a run starting now in `directory`: the oldest runs there are deleted
    // so that, with it, `keptRuns` remain. Only files named like ours are counted.
    static std::filesystem::path nextInRotation(const std::filesystem::path& directory,
                                                std::chrono::system_clock::time_point start);

private:
    void take(RecordingHost::Chunk chunk); // from the game thread
    void write();                          // the writer thread

    const std::filesystem::path file_;
    std::FILE* out_ = nullptr;
    Replay::BlockWriter blocks_; // the writer thread's
    std::shared_ptr<RecordingHost> host_;

    std::mutex lock_; // guards queue_ and closing_
    std::condition_variable wake_;
    std::deque<RecordingHost::Chunk> queue_;
    bool closing_ = false;
    std::thread writer_;
};
