// ScoreClient.h — sends finished runs to a world high-score server, for a player who
// asked for it (--score-server URL, or ScoreServer=URL in the Preferences file; off
// otherwise). What is sent is the run's recording and nothing else: the server replays
// it and ranks the games in it that came to their end.
//
//   ScoreClient client(url, dataDirectory / "Replays", current);
//   client.sendUnsent();      // runs that earlier sends did not get through
//   ...at the quit: client.send(current); client.finish(seconds);
//
// One thread of its own does the network, so neither the game thread nor the window
// waits on it (finish waits a bounded time, at the quit only). A run is POSTed; a server
// that queues it for verification answers 202 with the place to ask (Location), which is
// asked every Retry-After seconds until the final answer. A run whose final answer came
// (201 or 200: ranked; 422 or 413: refused for good) gets a small FILE.sent beside it with
// what was told; a run that got no answer, 429, 503, or anything not in the server's JSON
// form (a captive portal's page, a redirect, a body larger than any answer) stays unsent
// and goes at the next start. The rank is told on standard output, one line, because
// the run is sent when the game has been quit and its window is gone.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// How long the network may take, in seconds: the connection, each answer's reading, and
// the whole wait for one run's verification while the game goes on (at the quit,
// finish's own time limits it).
struct ScoreClientPatience {
    double connect = 5;
    double read = 10;
    double verification = 120;
};

class ScoreClient {
public:
    using Patience = ScoreClientPatience;

    // A URL that is not one the client can send to is said in one line on standard error
    // (wrongWith), and the client then sends nothing.
    ScoreClient(std::string url, std::filesystem::path replays, std::filesystem::path current,
                Patience patience = {});
    ~ScoreClient();
    ScoreClient(const ScoreClient&) = delete;
    ScoreClient& operator=(const ScoreClient&) = delete;

    // The earlier runs in the directory with no answer yet, but none another run of the
    // game still records (it holds its file) and nothing that is not a regular file.
    void sendUnsent();
    void send(const std::filesystem::path& recording);
    // Waits until every send so far is done, or the time is up; false then, after a line
    // for each run still without its answer.
    bool finish(double seconds);

    // What is wrong with a server's address, none when it is "http://HOST[:PORT]" or
    // "https://HOST[:PORT]", with or without a last "/".
    static std::optional<std::string> wrongWith(const std::string& url);

    // What to tell the player about an answer; true when it is final (no retry).
    struct Told {
        std::string line;
        bool final = false;
    };
    static Told tell(int status, const std::string& body);

private:
    struct Answer;
    void work();
    void sendOne(const std::filesystem::path& recording);
    // The run's final answer, polling while it is queued; none when there was none in time.
    std::optional<Answer> answerFor(const std::filesystem::path& recording,
                                    const std::string& body);
    // One request and its answer; status 0 when none came.
    Answer exchange(const std::string& method, const std::string& path, const std::string& body);
    // Waits `seconds` unless the client stops first; false when it stopped.
    bool pause(double seconds);

    const std::string url_;
    const bool usable_;
    const std::filesystem::path replays_;
    const std::filesystem::path current_;
    const Patience patience_;
    std::mutex lock_; // guards the fields below
    std::condition_variable changed_;
    std::deque<std::filesystem::path> queue_;
    std::optional<std::filesystem::path> sending_;
    bool stopping_ = false;
    std::thread worker_;
};
