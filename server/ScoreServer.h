// ScoreServer.h — the score server's routes, its line of submissions and the verifiers
// that work it off. No answer ever waits on a verification: a new recording is put in
// line and answered at once (202) with the address to ask again.
//
//   ScoreServer server(options, store, verifier);
//   int port = server.bind();   // options.port, or any free one for 0; -1 on failure
//   std::thread t([&] { server.serve(); });  ...  server.stop(); t.join();
//
// POST /api/replays[?name=N]   a recording (at most 1 MiB) -> 200 its entries when it is
//                              known; 202 + Location: /api/submissions/<sha256> and
//                              Retry-After when it is put in line; 503 + Retry-After when
//                              the line (or the address's share) is full; 429 when the
//                              address used its verifier seconds, or sent more than 30 a
//                              minute; 400/411/413/422 refusals
// GET  /api/submissions/<sha>  202 + Retry-After while in line or verifying; 201/200 its
//                              entries once entered; 422 refused; 503 it waited too long;
//                              404 unknown or forgotten
// GET  /api/scores[?name=N]    the top 100 and the best entry under that name
// GET  /scores                 the table as a page
// GET  /api/replays/<sha256>   the recording
// GET  /...                    the web page's files
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/HttpServer.h"
#include "server/RateLimit.h"
#include "server/Store.h"
#include "server/Verifier.h"

class ScoreServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 8000;
        std::string webDirectory;   // empty: no page
        int64_t workers = 2;        // verifications at once in this process (0: none here)
        QueueBounds line;           // what may wait, in all and from one address
        double waitSeconds = 120;   // the longest a submission waits in line
        double forgetSeconds = 600; // a finished submission's answer is kept this long
        double postsPerMinute = 30; // submissions one address may send, whatever they are
        bool forwarded = false;     // the address is the last of X-Forwarded-For (behind a proxy)
        HttpServer::Limits http;
    };

    ScoreServer(Options options, Store& store, const Verifier& verifier);
    ~ScoreServer();

    int bind();
    void serve(); // the HTTP side and the verifiers, until stop()
    void stop();

private:
    HttpResponse handle(const HttpRequest& request);
    HttpResponse submit(const HttpRequest& request);
    HttpResponse poll(const std::string& sha);
    HttpResponse scores(const HttpRequest& request);
    HttpResponse table();
    HttpResponse recording(const std::string& sha);
    HttpResponse file(const std::string& path) const;
    std::string addressOf(const HttpRequest& request) const;

    void verifyLoop();
    void verifyOne(const Submission& job);

    Options options_;
    Store& store_;
    const Verifier& verifier_;
    RateLimit posts_;
    HttpServer http_;

    std::mutex lock_; // guards stopping_
    std::condition_variable work_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
