// ScoreClientTest.cpp — the desktop's sending of finished runs, against a stand-in
// server on a free port: what the player is told, what is kept to send again, and
// that a run answered for good is not sent twice.
#include <httplib.h>

#include <atomic>
#include <thread>

#include "app/ScoreClient.h"
#include "support/TempDirectory.h"

namespace fs = std::filesystem;

namespace {

// Answers every POST /api/replays with the given status and body, counting them.
struct StandIn {
    httplib::Server http;
    std::atomic<int> posts = 0;
    int port = -1;
    std::thread thread;
    StandIn(int status, std::string body) {
        http.Post("/api/replays",
                  [this, status, body](const httplib::Request&, httplib::Response& r) {
                      ++posts;
                      r.status = status;
                      r.set_content(body, "application/json");
                  });
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
    }
    ~StandIn() {
        http.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

} // namespace

TEST(ScoreClient, TellsThePlayerWhatTheServerAnswered) {
    const std::string ranked =
        R"({"replay":"ab","entries":[{"rank":12,"name":"Ada","score":3000,"wave":7,"players":1}]})";
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string line;
        bool final;
    };
    const Case cases[] = {
        {"ranked", 201, ranked, "world table: score 3000 (Ada, wave 7) is number 12", true},
        {"known", 200, ranked, "world table: score 3000 (Ada, wave 7) is number 12", true},
        {"two entries, a name with quotes and a bracket", 201,
         R"({"replay":"ab","entries":[{"rank":1,"name":"A\"\u003cb","score":20,"wave":2,"players":2},)"
         R"({"rank":3,"name":"","score":10,"wave":1,"players":2}]})",
         "world table: score 20 (A\"<b, wave 2) is number 1; score 10 (, wave 1) is number 3",
         true},
        {"refused", 422,
         R"({"error":"no finished game","detail":"no game in the recording reached its end"})",
         "the world table refused the run: no game in the recording reached its end", true},
        {"busy", 503, R"({"error":"busy","detail":"every verifier is busy"})",
         "the world table is busy (503); the run goes again next time", false},
        {"slowed down", 429, "{}", "the world table is busy (429); the run goes again next time",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScoreClient::Told told = ScoreClient::tell(c.status, c.body);
        EXPECT_EQ(told.line, c.line);
        EXPECT_EQ(told.final, c.final);
    }
}

TEST(ScoreClient, SendsUnsentRunsOnceAndRetriesTheOnesWithoutAnAnswer) {
    TempDirectory dir;
    for (const char* name : {"a.ktreplay", "b.ktreplay", "now.ktreplay"})
        std::ofstream(dir.path / name) << name;
    std::ofstream(dir.path / "b.ktreplay.sent") << "{}";
    {
        // No server: nothing is marked, and finish says when all was tried.
        ScoreClient client("http://127.0.0.1:1", dir.path, dir.path / "now.ktreplay");
        client.sendUnsent();
        EXPECT_TRUE(client.finish(60));
        EXPECT_FALSE(fs::exists(dir.path / "a.ktreplay.sent"));
    }
    StandIn server(201, R"({"replay":"ab","entries":[]})");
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
