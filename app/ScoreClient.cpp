// ScoreClient.cpp — the queue of runs to send, the POST and the polls of a queued run,
// and the answer told.
#include "app/ScoreClient.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>

#include "app/Platform.h"
#include "app/ScoreAnswer.h"

namespace fs = std::filesystem;

struct ScoreClient::Answer {
    int status = 0;
    std::string body;
    std::string location;  // a 202's place to ask
    double retryAfter = 1; // seconds, as the server asked
    bool tooLarge = false; // more than any answer of the server's: not read on
};

namespace {

// The longest pause between two polls, whatever Retry-After says.
constexpr double longestPoll = 5;
constexpr const char* submissionsPath = "/api/submissions/";

fs::path markerOf(fs::path recording) { return recording += ".sent"; }

// The most a recording of one run holds: hours of play are a few megabytes.
constexpr size_t largestRecording = 64 * 1024 * 1024;

void say(const fs::path& recording, const std::string& line) {
    std::printf("kiv-tesmarok: %s: %s\n", utf8Of(recording.filename()).c_str(), line.c_str());
    std::fflush(stdout);
}

// Retry-After in whole seconds, kept between one and longestPoll.
double pollPause(const std::string& header) {
    int seconds = 1;
    const auto [end, error] =
        std::from_chars(header.data(), header.data() + header.size(), seconds);
    if (error != std::errc() || end != header.data() + header.size()) seconds = 1;
    return std::clamp<double>(seconds, 1, longestPoll);
}

// A Location the client follows: a path of the same server's submissions, never another
// server's address.
bool isSubmission(const std::string& location) {
    if (!location.starts_with(submissionsPath) || location.size() > 200) return false;
    return location.find_first_not_of(
               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-_.") ==
           std::string::npos;
}

std::string entriesLine(const std::vector<ScoreAnswer::Entry>& entries) {
    if (entries.empty()) return "world table: no game of the run reached its end";
    std::string line = "world table:";
    for (const ScoreAnswer::Entry& e : entries)
        line += " score " + std::to_string(e.score) + " (" + e.name + ", wave " +
                std::to_string(e.wave) + ") is number " + std::to_string(e.rank) + ";";
    line.pop_back();
    return line;
}

const std::string notUnderstood = "; the run goes again next time";

} // namespace

std::optional<std::string> ScoreClient::wrongWith(const std::string& url) {
    const size_t colon = url.find("://");
    const std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
    if (scheme != "http" && scheme != "https") return "it must begin with http:// or https://";
    std::string rest = url.substr(colon + 3);
    if (rest.ends_with('/')) rest.pop_back();
    const size_t portAt = rest.rfind(':');
    const std::string host = rest.substr(0, portAt);
    if (host.empty() ||
        host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789.-") != std::string::npos)
        return "\"" + ScoreAnswer::oneLine(host) + "\" is not a server's name";
    if (portAt == std::string::npos) return std::nullopt;
    const std::string port = rest.substr(portAt + 1);
    int number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (error != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535)
        return "\"" + ScoreAnswer::oneLine(port) + "\" is not a port (1-65535)";
    return std::nullopt;
}

ScoreClient::ScoreClient(std::string url, fs::path replays, fs::path current, Patience patience)
    : url_(url.ends_with('/') ? url.substr(0, url.size() - 1) : url), usable_(!wrongWith(url)),
      replays_(std::move(replays)), current_(std::move(current)), patience_(patience) {
    if (const std::optional<std::string> wrong = wrongWith(url))
        std::fprintf(stderr, "kiv-tesmarok: score server \"%s\": %s; no run is sent\n",
                     ScoreAnswer::oneLine(url).c_str(), wrong->c_str());
    worker_ = std::thread([this] { work(); });
}

ScoreClient::~ScoreClient() {
    {
        std::lock_guard hold(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void ScoreClient::sendUnsent() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(replays_, error)) {
        const fs::path& file = entry.path();
        std::error_code ignored;
        if (file.extension() == ".ktreplay" && file != current_ &&
            entry.symlink_status(ignored).type() == fs::file_type::regular &&
            !fs::exists(markerOf(file), ignored) && !heldByAnother(file))
            send(file);
    }
}

void ScoreClient::send(const fs::path& recording) {
    if (!usable_) return;
    {
        std::lock_guard hold(lock_);
        queue_.push_back(recording);
    }
    changed_.notify_all();
}

bool ScoreClient::finish(double seconds) {
    std::unique_lock hold(lock_);
    if (changed_.wait_for(hold, std::chrono::duration<double>(seconds),
                          [this] { return queue_.empty() && !sending_; }))
        return true;
    if (sending_) queue_.push_front(*sending_);
    for (const fs::path& recording : queue_)
        say(recording, "no answer within " + std::to_string(static_cast<int>(seconds)) +
                           " s; the run goes again next time");
    return false;
}

void ScoreClient::work() {
    for (;;) {
        fs::path next;
        {
            std::unique_lock hold(lock_);
            sending_.reset();
            changed_.notify_all();
            changed_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            next = queue_.front();
            queue_.pop_front();
            sending_ = next;
        }
        sendOne(next);
    }
}

void ScoreClient::sendOne(const fs::path& recording) {
    const FileRead read = readWholeFile(recording, largestRecording);
    if (read.failure) {
        reportFileFailure(recording, "sent", read.reason);
        return;
    }
    const std::optional<Answer> answer =
        answerFor(recording, std::string(read.bytes.begin(), read.bytes.end()));
    if (!answer) return; // stopped, or no final answer in time
    const Told told = answer->status == 0 ? Told{"cannot reach " + url_ + notUnderstood, false}
                      : answer->tooLarge
                          ? Told{"the world table's answer was too large" + notUnderstood, false}
                          : tell(answer->status, answer->body);
    const std::string line = ScoreAnswer::oneLine(told.line);
    say(recording, line);
    if (!told.final) return;
    std::string whyNot;
    const std::string marker = line + "\n";
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(marker.data()), marker.size());
    if (!writeFileAtomically(markerOf(recording), bytes, &whyNot))
        reportFileFailure(markerOf(recording), "written",
                          whyNot + "; the run goes again next time");
}

std::optional<ScoreClient::Answer> ScoreClient::answerFor(const fs::path& recording,
                                                          const std::string& body) {
    Answer answer = exchange("POST", "/api/replays", body);
    // The place to ask comes with the first 202; the polls' own 202s only say to wait.
    const std::string place = answer.location;
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(patience_.verification);
    while (answer.status == 202 && isSubmission(place)) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            say(recording, "the world table is still verifying the run" + notUnderstood);
            return std::nullopt;
        }
        if (!pause(answer.retryAfter)) return std::nullopt;
        answer = exchange("GET", place, "");
    }
    return answer;
}

bool ScoreClient::pause(double seconds) {
    std::unique_lock hold(lock_);
    return !changed_.wait_for(hold, std::chrono::duration<double>(seconds),
                              [this] { return stopping_; });
}

// Never throws: a client the library cannot make, or an exchange that fails on the way,
// is no answer (status 0). The body is read only up to the largest answer of the server's.
ScoreClient::Answer ScoreClient::exchange(const std::string& method, const std::string& path,
                                          const std::string& body) {
    Answer answer;
    try {
        httplib::Client client(url_);
        client.set_connection_timeout(std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::duration<double>(patience_.connect)));
        client.set_read_timeout(std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::duration<double>(patience_.read)));
        httplib::Request request;
        request.method = method;
        request.path = path;
        if (method == "POST") {
            request.body = body;
            request.set_header("Content-Type", "application/octet-stream");
        }
        request.content_receiver = [&answer](const char* data, size_t size, uint64_t, uint64_t) {
            if (answer.body.size() + size > ScoreAnswer::largestAnswer) {
                answer.tooLarge = true;
                return false;
            }
            answer.body.append(data, size);
            return true;
        };
        httplib::Response response;
        httplib::Error error = httplib::Error::Success;
        const bool exchanged = client.send(request, response, error);
        if (!exchanged && !answer.tooLarge) return Answer{};
        answer.status = response.status;
        answer.location = response.get_header_value("Location");
        answer.retryAfter = pollPause(response.get_header_value("Retry-After"));
    } catch (const std::exception&) {
        return Answer{};
    }
    return answer;
}

ScoreClient::Told ScoreClient::tell(int status, const std::string& body) {
    if (status == 200 || status == 201) {
        const auto entries = ScoreAnswer::entries(body);
        if (entries) return {entriesLine(*entries), true};
    } else if (status == 422 || status == 413) {
        if (const auto why = ScoreAnswer::refusal(body))
            return {"the world table refused the run: " + *why, true};
    } else if (status == 429 || status == 503) {
        return {"the world table is busy (" + std::to_string(status) + ")" + notUnderstood, false};
    } else if (status == 404) {
        return {"the world table no longer knows the run" + notUnderstood, false};
    }
    return {"the world table's answer (" + std::to_string(status) + ") is not the server's" +
                notUnderstood,
            false};
}
