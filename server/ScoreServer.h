// ScoreServer.h — the HTTP side: the page, the table, and the door through which
// recordings come to be verified and ranked.
//
//   ScoreServer server(options, store, verifier);
//   int port = server.bind();   // options.port, or any free one for 0; -1 on failure
//   std::thread t([&] { server.serve(); });  ...  server.stop(); t.join();
//
// POST /api/replays            a recording (at most 1 MiB) -> 201 the entries of its run,
//                              200 if known, 413, 408, 422 {"error":reason}, 429 / 503 +
//                              Retry-After
// GET  /api/scores[?name=N]    the top 100 and the best entry under that name
// GET  /scores                 the table as a page
// GET  /api/replays/<sha256>   the recording
// GET  /...                    the web page's files
#pragma once

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/Admission.h"
#include "server/Store.h"
#include "server/Verifier.h"

namespace httplib {
class Server;
class Request;
} // namespace httplib

class ScoreServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 8000;
        std::string webDirectory; // empty: no page
        int64_t workers = 2;      // verifications at once
        int64_t waiting = 16;     // more in line before 503
        double perMinute = 20;    // submissions per address
        double bodySeconds = 10;  // for the whole body to arrive
        size_t maxBytes = 1 << 20;
        bool forwarded = false; // the address is the last of X-Forwarded-For (behind a proxy)
        int threads = 32;
    };
    struct Answer {
        int status = 200;
        std::string body;
        int64_t retryAfter = 0; // seconds, for 429 and 503
    };

    ScoreServer(Options options, Store& store, const Verifier& verifier);
    ~ScoreServer();

    int bind();
    void serve();
    void stop();

    // What POST /api/replays answers for these bytes and this submitted name.
    Answer submit(const std::vector<uint8_t>& bytes, const std::string& name);

private:
    void routes();
    std::optional<Verdict> verifyOnce(const std::string& sha, const std::vector<uint8_t>& bytes);
    std::string addressOf(const httplib::Request& request) const;

    Options options_;
    Store& store_;
    const Verifier& verifier_;
    Admission admission_;
    RateLimit rate_;
    std::mutex flightsLock_; // guards flights_
    std::map<std::string, std::shared_future<std::optional<Verdict>>> flights_;
    std::unique_ptr<httplib::Server> http_;
};
