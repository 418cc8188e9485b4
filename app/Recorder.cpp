// Recorder.cpp — the writer thread, the file's blocks, the Replays directory.
#include "app/Recorder.h"

#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

#include "app/Platform.h"

Recorder::Recorder(std::filesystem::path file, int descriptor)
    : file_(std::move(file)), out_(descriptor) {
    writer_ = std::thread([this] { write(); });
}

// Called before the game's first host call, so before any hand-off: the header comes
// first in the file.
void Recorder::begin(const std::vector<uint8_t>& header) { put(header); }

int Recorder::openForRecord(const std::filesystem::path& file, bool replace) {
    std::error_code ignored; // a directory that cannot be made shows in the open
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    const NewFile opened = openForWriting(file, replace);
    if (opened.descriptor >= 0) return opened.descriptor;
    const std::error_code error = opened.error;
    const std::string reason = error == std::errc::file_exists
                                   ? "it is there already (--overwrite replaces it)"
                               : error == std::errc::invalid_argument ? "it is not a regular file"
                                                                      : error.message();
    reportFileFailure(file, "recorded into", reason);
    return -1;
}

Recorder::~Recorder() { close(); }

void Recorder::take(RecordingHost::Chunk chunk) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (closing_) return;
        queue_.push_back(std::move(chunk));
    }
    wake_.notify_one();
}

void Recorder::closeAfterLast() {
    {
        std::unique_lock<std::mutex> guard(lock_);
        // The game thread calls its host many times a tick; one that does not within a
        // second is stuck, and the file keeps what it has, a cut-off run.
        written_.wait_for(guard, std::chrono::seconds(1), [this] { return lastWritten_; });
    }
    close();
}

void Recorder::put(const std::vector<uint8_t>& bytes) {
    if (out_ < 0 || stopped_.load()) return;
    if (const std::error_code error = appendToFile(out_, bytes)) refused(error);
}

void Recorder::refused(std::error_code error) {
    if (stopped_.exchange(true)) return;
    std::fprintf(stderr, "kiv-tesmarok: %s: cannot be written (%s); the recording stops here\n",
                 utf8Of(file_).c_str(), error.message().c_str());
}

void Recorder::close() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        closing_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) writer_.join();
    if (out_ < 0) return;
    if (const std::error_code error = closeFile(std::exchange(out_, -1))) refused(error);
}

// Each block is written whole and flushed at once, so a run killed at any moment
// leaves a file whose complete blocks all read.
void Recorder::write() {
    for (;;) {
        RecordingHost::Chunk chunk;
        {
            std::unique_lock<std::mutex> guard(lock_);
            wake_.wait(guard, [this] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) return;
            chunk = std::move(queue_.front());
            queue_.pop_front();
        }
        if (!chunk.body.empty()) put(blocks_.block(chunk.body));
        for (RecordingHost::Shot& shot : chunk.shots) shot.deliver(shot.bits);
        if (chunk.last) {
            std::lock_guard<std::mutex> guard(lock_);
            lastWritten_ = true;
            written_.notify_all();
        }
    }
}
