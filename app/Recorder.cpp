// Recorder.cpp — the writer thread, the file's blocks, the Replays directory.
#include "Recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

Recorder::Recorder(std::filesystem::path file, std::shared_ptr<MacHost> inner, const Screen& screen)
    : file_(std::move(file)) {
    std::error_code ignored;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ignored);
    out_ = std::fopen(file_.string().c_str(), "wb");
    if (out_ == nullptr) {
        std::fprintf(stderr, "kiv-tesmarok: %s: cannot be written; this run is not recorded\n",
                     file_.string().c_str());
    } else {
        Replay::Facts facts;
        facts.startedAt = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
        put(Replay::header(facts));
    }
    host_ = std::make_shared<RecordingHost>(std::move(inner), screen,
                                            [this](RecordingHost::Chunk c) { take(std::move(c)); });
    writer_ = std::thread([this] { write(); });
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

void Recorder::finish() {
    host_->requestEnd();
    {
        std::unique_lock<std::mutex> guard(lock_);
        // The game thread calls its host many times a tick; one that does not within a
        // second is stuck, and the file keeps what it has, a cut-off run.
        written_.wait_for(guard, std::chrono::seconds(1), [this] { return lastWritten_; });
    }
    close();
}

void Recorder::put(const std::vector<uint8_t>& bytes) {
    if (out_ == nullptr || stopped_.load()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size() || std::fflush(out_) != 0)
        refused();
}

void Recorder::refused() {
    if (stopped_.exchange(true)) return;
    std::fprintf(stderr, "kiv-tesmarok: %s: cannot be written (%s); the recording stops here\n",
                 file_.string().c_str(), std::strerror(errno));
}

void Recorder::close() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        closing_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) writer_.join();
    if (out_ != nullptr && std::fclose(out_) != 0) refused();
    out_ = nullptr;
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

namespace {

// "2026-12-22-063015.ktreplay" or "2026-12-22-063015-2.ktreplay": digits where the date
// and time stand, the dashes between.
bool isRunName(const std::string& name) {
    constexpr std::string_view shape = "dddd-dd-dd-dddddd";
    const std::string_view ext = Recorder::extension;
    if (name.size() < shape.size() + ext.size() || !name.ends_with(ext)) return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !digit(name[i]) : name[i] != '-') return false;
    const std::string_view rest(name.data() + shape.size(),
                                name.size() - shape.size() - ext.size());
    if (rest.empty()) return true;
    return rest.size() >= 2 && rest[0] == '-' && std::all_of(rest.begin() + 1, rest.end(), digit);
}

} // namespace

std::string Recorder::nameFor(std::chrono::system_clock::time_point start) {
    const std::time_t t = std::chrono::system_clock::to_time_t(start);
    std::tm local{};
    localtime_r(&t, &local);
    char name[64];
    std::strftime(name, sizeof name, "%Y-%m-%d-%H%M%S", &local);
    return std::string(name) + extension;
}

std::filesystem::path Recorder::nextInRotation(const std::filesystem::path& directory,
                                               std::chrono::system_clock::time_point start) {
    std::vector<std::filesystem::path> runs;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error))
        if (isRunName(entry.path().filename().string())) runs.push_back(entry.path());
    std::sort(runs.begin(), runs.end()); // the names sort by date
    const size_t keepOld = keptRuns - 1;
    for (size_t i = 0; i + keepOld < runs.size(); ++i) std::filesystem::remove(runs[i], error);

    // Two runs started in the same second get "-2", "-3", ...
    const std::string name = nameFor(start);
    std::filesystem::path path = directory / name;
    const std::string stem = name.substr(0, name.size() - std::string_view(extension).size());
    for (int n = 2; std::filesystem::exists(path, error); ++n)
        path = directory / (stem + "-" + std::to_string(n) + extension);
    return path;
}
