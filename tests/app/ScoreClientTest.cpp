// ScoreClientTest.cpp — the desktop's sending of finished runs, against a fake server on a
// free port that answers well or in each bad way a real network can (a bad escape, a
// captive portal's page, random bytes, 10 MiB, no answer at all, a redirect, a queued run
// that is verified later): what the player is told, what is kept to send again, and that
// a run answered for good is not sent twice.
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "app/Platform.h"
#include "app/ScoreClient.h"
#include "support/TempDirectory.h"
#include "support/WholeFile.h"

namespace fs = std::filesystem;

namespace {

const std::string ranked =
    R"({"replay":"ab","entries":[{"rank":12,"name":"Ada","score":3000,"wave":7,"players":1}]})";

// A fake score server: POST /api/replays and GET /api/submissions/* answered by the
// test's handlers, counted. A handler may hold its answer until the test lets it go.
struct FakeServer {
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    httplib::Server http;
    std::atomic<int> posts = 0;
    std::atomic<int> polls = 0;
    int port = -1;
    std::thread thread;
    std::mutex lock;
    std::condition_variable released;
    bool letGo = false;

    FakeServer(Handler onPost, Handler onPoll = {}) {
        http.Post("/api/replays", [this, onPost](const httplib::Request& q, httplib::Response& r) {
            ++posts;
            onPost(q, r);
        });
        http.Get(R"(/api/submissions/.*)",
                 [this, onPoll](const httplib::Request& q, httplib::Response& r) {
                     ++polls;
                     if (onPoll) onPoll(q, r);
                 });
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
    }
    ~FakeServer() {
        release();
        http.stop();
        thread.join();
    }
    // Holds the answer until release() (or the server's end).
    void hold() {
        std::unique_lock<std::mutex> guard(lock);
        released.wait(guard, [this] { return letGo; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> guard(lock);
            letGo = true;
        }
        released.notify_all();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

FakeServer::Handler answering(int status, std::string body, std::string type = "application/json") {
    return [status, body, type](const httplib::Request&, httplib::Response& r) {
        r.status = status;
        r.set_content(body, type);
    };
}

// Queued, then `final` at the first poll.
FakeServer::Handler queued() {
    return [](const httplib::Request&, httplib::Response& r) {
        r.status = 202;
        r.set_header("Location", "/api/submissions/ab12");
        r.set_header("Retry-After", "1");
        r.set_content(R"({"status":"queued","poll":"/api/submissions/ab12"})", "application/json");
    };
}

// The polls: "still verifying" (202 without a Location, as the server says it) the first
// time, then `final`.
FakeServer::Handler waitingOnce(FakeServer::Handler final) {
    auto asked = std::make_shared<std::atomic<int>>(0);
    return [asked, final](const httplib::Request& q, httplib::Response& r) {
        if (++*asked > 1) return final(q, r);
        r.status = 202;
        r.set_header("Retry-After", "1");
        r.set_content(R"({"status":"verifying"})", "application/json");
    };
}

std::string randomBytes(size_t count) {
    std::mt19937 random(7);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

TEST(ScoreClient, TellsThePlayerWhatTheServerAnswered) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string line;
        bool final;
    };
    const std::string notTheServers = "; the run goes again next time";
    const Case cases[] = {
        {"ranked", 201, ranked, "world table: score 3000 (Ada, wave 7) is number 12", true},
        {"known", 200, ranked, "world table: score 3000 (Ada, wave 7) is number 12", true},
        {"two entries, a name with quotes and a bracket", 201,
         R"({"replay":"ab","entries":[{"rank":1,"name":"A\"\u003cb","score":20,"wave":2,"players":2},)"
         R"({"rank":3,"name":"","score":10,"wave":1,"players":2}]})",
         "world table: score 20 (A\"<b, wave 2) is number 1; score 10 (, wave 1) is number 3",
         true},
        {"no game ended", 201, R"({"replay":"ab","entries":[]})",
         "world table: no game of the run reached its end", true},
        {"refused", 422,
         R"({"refusal":"no finished game","detail":"no game in the recording reached its end"})",
         "the world table refused the run: no game in the recording reached its end", true},
        {"refused, the first servers' key", 422,
         R"({"error":"no finished game","detail":"no game in the recording reached its end"})",
         "the world table refused the run: no game in the recording reached its end", true},
        {"busy", 503, R"({"refusal":"busy","detail":"try later"})",
         "the world table is busy (503)" + notTheServers, false},
        {"slowed down", 429, "{}", "the world table is busy (429)" + notTheServers, false},
        {"forgotten", 404, "", "the world table no longer knows the run" + notTheServers, false},
        // Not in the server's JSON form: no answer, whatever the status says.
        {"a bad escape", 200, R"({"entries":[{"rank":1,"score":100,"name":"\uZZZZ","wave":1}]})",
         "the world table's answer (200) is not the server's" + notTheServers, false},
        {"an escape cut short", 200, R"({"entries":[{"rank":1,"score":100,"name":"\u12)",
         "the world table's answer (200) is not the server's" + notTheServers, false},
        {"a captive portal's page", 200, "<html><body>Log in to the hotel's network</body></html>",
         "the world table's answer (200) is not the server's" + notTheServers, false},
        {"random bytes", 200, randomBytes(300),
         "the world table's answer (200) is not the server's" + notTheServers, false},
        {"an entry without its rank", 201, R"({"entries":[{"score":1,"name":"a","wave":1}]})",
         "the world table's answer (201) is not the server's" + notTheServers, false},
        {"a score that is not a whole number", 201,
         R"({"entries":[{"rank":1,"score":1e3,"name":"a","wave":1}]})",
         "the world table's answer (201) is not the server's" + notTheServers, false},
        {"a refusal as a page", 422, "<html>refused</html>",
         "the world table's answer (422) is not the server's" + notTheServers, false},
        {"two objects", 201, ranked + ranked,
         "the world table's answer (201) is not the server's" + notTheServers, false},
        {"a 202 without a place to ask", 202, R"({"status":"queued"})",
         "the world table's answer (202) is not the server's" + notTheServers, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScoreClient::Told told = ScoreClient::tell(c.status, c.body);
        EXPECT_EQ(told.line, c.line);
        EXPECT_EQ(told.final, c.final);
    }
}

TEST(ScoreClient, AnAddressIsCheckedOnceAndAWrongOneSendsNothing) {
    struct Case {
        std::string url;
        std::optional<std::string> wrong;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8000", std::nullopt},
        {"https://scores.example.org/", std::nullopt},
        {"http://scores.example.org", std::nullopt},
        {"ftp://127.0.0.1:1", "it must begin with http:// or https://"},
        {"htps://scores.example.org", "it must begin with http:// or https://"},
        {"scores.example.org", "it must begin with http:// or https://"},
        {"http://", "\"\" is not a server's name"},
        {"http://scores example.org", "\"scores example.org\" is not a server's name"},
        {"http://scores.example.org/api", "\"scores.example.org/api\" is not a server's name"},
        {"http://127.0.0.1:99999", "\"99999\" is not a port (1-65535)"},
        {"http://127.0.0.1:", "\"\" is not a port (1-65535)"},
        {"http://127.0.0.1:99999999999999999999",
         "\"99999999999999999999\" is not a port (1-65535)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ScoreClient::wrongWith(c.url), c.wrong);
    }
    TempDirectory dir;
    TempDirectory::write(dir.path / "a.ktreplay", "run");
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    {
        ScoreClient client("ftp://127.0.0.1:1", dir.path, dir.path / "now.ktreplay");
        client.sendUnsent();
        client.send(dir.path / "a.ktreplay");
        EXPECT_TRUE(client.finish(5));
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no send was tried";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kiv-tesmarok: score server \"ftp://127.0.0.1:1\": it must begin with http:// or "
              "https://; no run is sent\n");
}

TEST(ScoreClient, SendsUnsentRunsOnceAndRetriesTheOnesWithoutAnAnswer) {
    TempDirectory dir;
    for (const char* name : {"a.ktreplay", "b.ktreplay", "now.ktreplay"})
        TempDirectory::write(dir.path / name, name);
    TempDirectory::write(dir.path / "b.ktreplay.sent", "{}");
    {
        // No server: nothing is marked, and finish says when all was tried.
        ScoreClient client("http://127.0.0.1:1", dir.path, dir.path / "now.ktreplay");
        client.sendUnsent();
        EXPECT_TRUE(client.finish(60));
        EXPECT_FALSE(fs::exists(dir.path / "a.ktreplay.sent"));
    }
    FakeServer server(answering(201, R"({"replay":"ab","entries":[]})"));
    {
        ScoreClient client(server.url(), dir.path, dir.path / "now.ktreplay");
        client.sendUnsent(); // a only: b has its answer, now is the run being played
        EXPECT_TRUE(client.finish(60));
        EXPECT_EQ(server.posts, 1);
        EXPECT_TRUE(fs::exists(dir.path / "a.ktreplay.sent"));
        client.send(dir.path / "now.ktreplay"); // at the quit
        EXPECT_TRUE(client.finish(60));
        EXPECT_EQ(server.posts, 2);
        client.sendUnsent();
        EXPECT_TRUE(client.finish(60));
        EXPECT_EQ(server.posts, 2);
    }
}

// Each way a server (or what stands in its place) can answer: the run is marked only for
// a final answer in the server's form, the player reads one short line for it, and the
// marker stays small.
TEST(ScoreClient, OnlyTheServersFinalAnswerMarksARunSent) {
    struct Case {
        const char* what;
        FakeServer::Handler post;
        FakeServer::Handler poll;
        bool marked;
        std::string told; // the start of the line told
        int polls = 0;
    };
    const std::string tenMiB = R"({"entries":[)" + std::string(10 << 20, ' ') + "]}";
    const Case cases[] = {
        {"ranked at once", answering(201, ranked), {}, true, "world table: score 3000", 0},
        {"a bad escape",
         answering(200, R"({"entries":[{"rank":1,"score":100,"name":"\uZZZZ","wave":1}]})"),
         {},
         false,
         "the world table's answer (200) is not the server's"},
        {"a captive portal's page",
         answering(200, "<html>Log in</html>", "text/html"),
         {},
         false,
         "the world table's answer (200) is not the server's"},
        {"random bytes",
         answering(200, randomBytes(4096), "application/octet-stream"),
         {},
         false,
         "the world table's answer (200) is not the server's"},
        {"10 MiB", answering(200, tenMiB), {}, false, "the world table's answer was too large"},
        {"a redirect",
         [](const httplib::Request&, httplib::Response& r) {
             r.set_redirect("http://127.0.0.1:1/api/replays");
         },
         {},
         false,
         "the world table's answer (302) is not the server's"},
        {"queued, then ranked", queued(), answering(201, ranked), true, "world table: score 3000",
         1},
        {"queued, still verifying, then ranked", queued(), waitingOnce(answering(201, ranked)),
         true, "world table: score 3000", 2},
        {"queued, then refused", queued(),
         answering(422, R"({"refusal":"no finished game","detail":"no game reached its end"})"),
         true, "the world table refused the run: no game reached its end", 1},
        {"queued, then forgotten", queued(), answering(404, ""), false,
         "the world table no longer knows the run", 1},
        {"queued, then a page", queued(), answering(200, "<html></html>", "text/html"), false,
         "the world table's answer (200) is not the server's", 1},
        {"queued to another server's address",
         [](const httplib::Request&, httplib::Response& r) {
             r.status = 202;
             r.set_header("Location", "http://elsewhere.example/api/submissions/ab12");
         },
         {},
         false,
         "the world table's answer (202) is not the server's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory dir;
        const fs::path run = dir.path / "run.ktreplay";
        TempDirectory::write(run, "the recording");
        FakeServer server(c.post, c.poll);
        ::testing::internal::CaptureStdout();
        {
            ScoreClient client(server.url(), dir.path, dir.path / "now.ktreplay");
            client.send(run);
            EXPECT_TRUE(client.finish(60));
        }
        const std::vector<std::string> lines = linesOf(::testing::internal::GetCapturedStdout());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("kiv-tesmarok: run.ktreplay: " + c.told)) << lines[0];
        EXPECT_LT(lines[0].size(), 300u);
        EXPECT_EQ(fs::exists(dir.path / "run.ktreplay.sent"), c.marked);
        if (c.marked) {
            EXPECT_LT(fs::file_size(dir.path / "run.ktreplay.sent"), 300u);
        }
        EXPECT_EQ(server.polls, c.polls);
    }
}

// A server that takes the run and never answers, or keeps it queued: the quit waits its
// time and no more, says so, and the run goes again.
TEST(ScoreClient, NoAnswerInTimeLeavesTheRunToGoAgain) {
    struct Case {
        const char* what;
        bool queuedForEver;
    };
    for (const Case c : {Case{"never answers", false}, Case{"queued for ever", true}}) {
        SCOPED_TRACE(c.what);
        TempDirectory dir;
        const fs::path run = dir.path / "run.ktreplay";
        TempDirectory::write(run, "the recording");
        FakeServer* fake = nullptr;
        FakeServer server(c.queuedForEver ? queued()
                                          : [&fake](const httplib::Request&, httplib::Response& r) {
                                                fake->hold();
                                                r.status = 201;
                                            },
                          queued());
        fake = &server;
        ::testing::internal::CaptureStdout();
        {
            ScoreClient client(server.url(), dir.path, dir.path / "now.ktreplay");
            client.send(run);
            EXPECT_FALSE(client.finish(2));
            server.release(); // so that the client's thread can end
        }
        // The first line: an answer that comes after the deadline is told too (a program
        // that has quit is gone by then).
        EXPECT_EQ(linesOf(::testing::internal::GetCapturedStdout()).at(0),
                  "kiv-tesmarok: run.ktreplay: no answer within 2 s; the run goes again next time");
        EXPECT_FALSE(fs::exists(dir.path / "run.ktreplay.sent"));
    }
}

// What is in Replays/ but is not a finished run of ours: a recording another run of the
// game still writes (it holds its file), a FIFO with a run's name.
TEST(ScoreClient, LeavesAloneWhatAnotherRunStillWritesAndWhatIsNoFile) {
    TempDirectory dir;
    FakeServer server(answering(201, ranked));
    const fs::path writing = dir.path / "writing.ktreplay";
    const int held = ::open(writing.c_str(), O_WRONLY | O_CREAT, 0666);
    ASSERT_GE(held, 0);
    holdWhileOpen(held);
    ASSERT_EQ(::mkfifo((dir.path / "fifo.ktreplay").c_str(), 0666), 0);
    {
        ScoreClient client(server.url(), dir.path, dir.path / "now.ktreplay");
        client.sendUnsent();
        EXPECT_TRUE(client.finish(60));
        EXPECT_EQ(server.posts, 0);
    }
    ::close(held); // the other run has ended
    {
        ScoreClient client(server.url(), dir.path, dir.path / "now.ktreplay");
        client.sendUnsent();
        EXPECT_TRUE(client.finish(60));
        EXPECT_EQ(server.posts, 1);
        EXPECT_TRUE(fs::exists(dir.path / "writing.ktreplay.sent"));
    }
}
