// ScoreClient.cpp — the queue of runs to send, the POST, and the answer told.
#include "app/ScoreClient.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/Platform.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, just as an empty file does.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Appends to the whole name: run.ktreplay gets run.ktreplay.sent, whose extension is .sent, so
// sendUnsent never takes a marker for a recording.
fs::path markerOf(fs::path recording) { return recording += ".sent"; }

// The value of "key" in the server's JSON: a number as written, a string unescaped
// (the server writes \" \\ and \u00XX only); empty when the key is not there.
std::string field(const std::string& json, const std::string& key) {
    // A text search, not a parse: the first match at any depth counts, and only with the colon
    // right after the key.
    const std::string label = "\"" + key + "\":";
    size_t at = json.find(label);
    if (at == std::string::npos) return "";
    at += label.size();
    // A number ends before the next comma or brace: in {"rank":3,"score":90} rank gives 3. With
    // neither left, substr takes the rest.
    if (at >= json.size() || json[at] != '"')
        return json.substr(at, json.find_first_of(",}", at) - at);
    std::string text;
    for (++at; at < json.size() && json[at] != '"'; ++at) {
        if (json[at] == '\\' && at + 1 < json.size()) {
            ++at;
            if (json[at] == 'u' && at + 4 < json.size()) {
                text += static_cast<char>(std::stoi(json.substr(at + 1, 4), nullptr, 16));
                at += 4;
                continue;
            }
        }
        text += json[at];
    }
    return text;
}

} // namespace

// Members are initialised in the order they are declared, so worker_ must stay last: its thread
// uses the lock, the queue and the paths at once.
ScoreClient::ScoreClient(std::string url, fs::path replays, fs::path current)
    : url_(std::move(url)), replays_(std::move(replays)), current_(std::move(current)),
      worker_([this] { work(); }) {}

ScoreClient::~ScoreClient() {
    {
        // Under the lock, so the worker cannot miss the change between testing its condition and
        // falling asleep.
        std::lock_guard hold(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    // A request already under way is not cut short; the join lasts until it returns.
    worker_.join();
}

void ScoreClient::sendUnsent() {
    std::error_code error;
    // With an error code given, a directory that cannot be opened yields no entries instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(replays_, error)) {
        const fs::path& file = entry.path();
        if (file.extension() == ".ktreplay" && file != current_ && !fs::exists(markerOf(file)))
            send(file);
    }
}

void ScoreClient::send(const fs::path& recording) {
    {
        std::lock_guard hold(lock_);
        queue_.push_back(recording);
    }
    // The worker and finish wait on the same condition variable, so waking just one could wake the
    // wrong one.
    changed_.notify_all();
}

bool ScoreClient::finish(double seconds) {
    std::unique_lock hold(lock_);
    // The queue is already empty while its last run is being sent, hence the test of busy_ too.
    return changed_.wait_for(hold, std::chrono::duration<double>(seconds),
                             [this] { return queue_.empty() && !busy_; });
}

void ScoreClient::work() {
    for (;;) {
        fs::path next;
        {
            // Taking a run and setting busy_ share one hold of the lock, so finish never sees an
            // empty queue and an idle worker in between.
            std::unique_lock hold(lock_);
            busy_ = false;
            changed_.notify_all();
            changed_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
            // Stopping goes before queued runs; they have no marker yet, so sendUnsent can find
            // them later.
            if (stopping_) return;
            next = queue_.front();
            queue_.pop_front();
            busy_ = true;
        }
        // Outside the lock, so send and finish are not held up by the network.
        sendOne(next);
    }
}

void ScoreClient::sendOne(const fs::path& recording) {
    httplib::Client client(url_);
    client.set_connection_timeout(10);
    client.set_read_timeout(90); // the server replays the run before it answers
    const auto answer =
        client.Post("/api/replays", contents(recording), "application/octet-stream");
    const Told told = answer
                          ? tell(answer->status, answer->body)
                          : Told{"cannot reach " + url_ + "; the run goes again next time", false};
    std::printf("kiv-tesmarok: %s: %s\n", utf8Of(recording.filename()).c_str(), told.line.c_str());
    std::fflush(stdout);
    // The marker is what keeps sendUnsent from sending the run again, so it is written only after
    // a final answer.
    if (told.final) std::ofstream(markerOf(recording)) << (answer ? answer->body : "") << '\n';
}

ScoreClient::Told ScoreClient::tell(int status, const std::string& body) {
    if (status == 200 || status == 201) {
        std::string line = "world table:";
        for (size_t at = body.find("{\"rank\":"); at != std::string::npos;
             at = body.find("{\"rank\":", at + 1)) {
            const std::string entry = body.substr(at, body.find('}', at) - at);
            line += " score " + field(entry, "score") + " (" + field(entry, "name") + ", wave " +
                    field(entry, "wave") + ") is number " + field(entry, "rank") + ";";
        }
        // Drops the last semicolon, or the colon of the heading when no entry was found.
        line.pop_back();
        return {line, true};
    }
    const std::string detail = field(body, "detail");
    if (status == 422 || status == 413)
        return {"the world table refused the run: " + (detail.empty() ? body : detail), true};
    return {"the world table is busy (" + std::to_string(status) +
                "); the run goes again next time",
            false};
}
