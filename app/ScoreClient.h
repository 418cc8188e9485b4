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
// waits on it (finish waits a bounded time, at the quit only). A run whose answer came
// (201 or 200: ranked; 422: refused for good) gets a FILE.sent beside it with the
// answer; a run that got no answer, 429 or 503 stays unsent and goes at the next start.
// The rank is told on standard output, a line per entry, because the run is sent when
// the game has been quit and its window is gone.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class ScoreClient {
public:
    ScoreClient(std::string url, std::filesystem::path replays, std::filesystem::path current);
    ~ScoreClient();
    ScoreClient(const ScoreClient&) = delete;
    ScoreClient& operator=(const ScoreClient&) = delete;

    void sendUnsent();
    void send(const std::filesystem::path& recording);
    // Waits until every send so far is done, or the time is up; false then.
    bool finish(double seconds);

    // What to tell the player about an answer; true when it is final (no retry).
    struct Told {
        std::string line;
        bool final = false;
    };
    static Told tell(int status, const std::string& body);

private:
    void work();
    void sendOne(const std::filesystem::path& recording);

    const std::string url_;
    const std::filesystem::path replays_;
    const std::filesystem::path current_;
    std::mutex lock_; // guards the fields below
    std::condition_variable changed_;
    std::deque<std::filesystem::path> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};
