// ScoreServerTest.cpp — the HTTP side on a port of its own: what a submission gets back,
// how refusals, limits and odd paths are answered, and many clients at once.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ServerWorld.h"
#include "server/ScoreServer.h"

namespace {

using namespace std::chrono_literals;

std::string text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// A server on a free port of 127.0.0.1 with an SQLite table, serving until it goes.
struct Running {
    TempDirectory dir;
    std::unique_ptr<Store> store = openStore("sqlite", dir.path);
    Verifier verifier;
    ScoreServer server;
    int port = -1;
    std::thread thread;

    explicit Running(ScoreServer::Options o = {}, std::string program = KT_SERVER_PROGRAM)
        : verifier(std::move(program), {}), server(withPortZero(o), *store, verifier) {
        port = server.bind();
        thread = std::thread([this] { server.serve(); });
    }
    ~Running() {
        server.stop();
        thread.join();
    }
    static ScoreServer::Options withPortZero(ScoreServer::Options o) {
        o.port = 0;
        return o;
    }
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(60);
        return c;
    }
    httplib::Result post(const std::vector<uint8_t>& bytes, const std::string& name = "") const {
        return client().Post(
            ("/api/replays?name=" + httplib::detail::encode_query_param(name)).c_str(), text(bytes),
            "application/octet-stream");
    }
};

// A connection of our own to the server: sends `head`, then `trickle` a byte at a time
// (a byte each 0.2 s, until an answer comes), and returns the start of the answer.
std::string exchange(int port, const std::string& head, int trickle = 0) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return "";
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    timeval wait{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answer;
    for (int sent = 0; sent <= trickle && answer.empty(); ++sent) {
        if (sent > 0) send(fd, "k", 1, MSG_NOSIGNAL);
        char buffer[512];
        for (int tries = 0; tries < (trickle ? 1 : 50) && answer.empty(); ++tries) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) answer.assign(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return answer;
}

int statusOf(const httplib::Result& r) { return r ? r->status : -static_cast<int>(r.error()); }

} // namespace

TEST(ScoreServer, ASubmittedGameIsRankedAndCanBeWatched) {
    Running s;
    const std::vector<uint8_t> game = keptRecording("setup-level3");
    const auto first = s.post(game, "Ada");
    ASSERT_EQ(statusOf(first), 201) << (first ? first->body : "");
    EXPECT_NE(
        first->body.find("\"rank\":1,\"name\":\"Ada\",\"score\":3000,\"wave\":7,\"players\":1"),
        std::string::npos)
        << first->body;
    // The client's word counts for nothing: a claimed score is not even read.
    const auto again = s.client().Post("/api/replays?name=Eve&score=999999", text(game),
                                       "application/octet-stream");
    ASSERT_EQ(statusOf(again), 200);
    EXPECT_EQ(again->body, first->body);

    const auto scores = s.client().Get("/api/scores?name=Ada");
    ASSERT_EQ(statusOf(scores), 200);
    EXPECT_NE(scores->body.find("\"you\":{\"rank\":1,\"name\":\"Ada\""), std::string::npos);
    const std::string sha = first->body.substr(11, 64);
    const auto replay = s.client().Get(("/api/replays/" + sha).c_str());
    ASSERT_EQ(statusOf(replay), 200);
    EXPECT_EQ(replay->body, text(game));
    const auto page = s.client().Get("/scores");
    ASSERT_EQ(statusOf(page), 200);
    EXPECT_NE(page->body.find("<td>Ada</td><td>3000</td><td>7</td><td>1</td>"), std::string::npos);
    EXPECT_NE(page->body.find("href=\"/?replay=/api/replays/" + sha + "\">watch</a>"),
              std::string::npos);
    EXPECT_NE(page->body.find("whether a person or a program"), std::string::npos);
}

// The desktop and the page send their run again after each game over: each game is
// entered once, and every answer shows the run's games.
TEST(ScoreServer, ARunSentAgainAfterItsNextGameAddsThatGameOnly) {
    Running s;
    const std::vector<uint8_t> whole = keptRecording("ten-minutes");
    const std::vector<uint8_t> part = firstBlocks(whole, 0.45); // its first game is over
    const auto first = s.post(part, "x");
    ASSERT_EQ(statusOf(first), 201);
    EXPECT_EQ(s.store->top(100).size(), 1u);
    const auto later = s.post(whole, "x");
    ASSERT_EQ(statusOf(later), 201);
    EXPECT_EQ(s.store->top(100).size(), 3u);
    const auto again = s.post(part, "x");
    ASSERT_EQ(statusOf(again), 200);
    EXPECT_EQ(again->body.substr(again->body.find("\"entries\"")),
              later->body.substr(later->body.find("\"entries\"")));
}

TEST(ScoreServer, RefusalsSayWhy) {
    Running s;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string name;
        int status;
        std::string error;
    };
    auto flipped = keptRecording("setup-level3");
    flipped[flipped.size() / 2] ^= 1;
    const Case cases[] = {
        {"damaged", flipped, "x", 422, "damaged"},
        {"no game over", keptRecording("quit-in-wave"), "x", 422, "no finished game"},
        {"a control character in the name", keptRecording("setup-level3"), "a\tb", 422, "name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = s.post(c.bytes, c.name);
        ASSERT_EQ(statusOf(r), c.status);
        EXPECT_NE(r->body.find("\"error\":\"" + c.error + "\""), std::string::npos) << r->body;
    }
    // A longer body is refused from its length alone, before it is sent.
    const std::string big = exchange(s.port, "POST /api/replays HTTP/1.1\r\nHost: x\r\n"
                                             "Content-Length: 1048577\r\n\r\n");
    EXPECT_EQ(big.rfind("HTTP/1.1 413", 0), 0u) << big;
    // Without a length, the body is cut off where it passes 1 MiB.
    size_t sent = 0;
    const auto chunked = s.client().Post(
        "/api/replays",
        [&](size_t, httplib::DataSink& sink) {
            const std::string piece(64 * 1024, 'k');
            if (sent > (2 << 20)) return false;
            sent += piece.size();
            return sink.write(piece.data(), piece.size());
        },
        "application/octet-stream");
    // The server answers 413 and stops reading; the client may see only the broken stream.
    EXPECT_TRUE(statusOf(chunked) == 413 || !chunked) << statusOf(chunked);
    EXPECT_TRUE(s.store->top(10).empty());
}

TEST(ScoreServer, NamesAreEscapedOnThePage) {
    Running s;
    ASSERT_EQ(statusOf(s.post(keptRecording("setup-level3"), "<b onclick=a()>")), 201);
    const auto page = s.client().Get("/scores");
    ASSERT_EQ(statusOf(page), 200);
    EXPECT_EQ(page->body.find("<b "), std::string::npos);
    EXPECT_NE(page->body.find("&lt;b onclick=a()&gt;"), std::string::npos);
    const auto json = s.client().Get("/api/scores");
    EXPECT_NE(json->body.find("\\u003cb onclick=a()>"), std::string::npos);
}

TEST(ScoreServer, PathTricksFindNothing) {
    TempDirectory web;
    std::ofstream(web.path / "index.html") << "page";
    ScoreServer::Options o;
    o.webDirectory = web.path.string();
    Running s(o);
    EXPECT_EQ(s.client().Get("/")->body, "page");
    const std::string sha(64, 'a');
    for (const std::string& path : std::vector<std::string>{
             "/api/replays/../../../../etc/passwd", "/api/replays/%2e%2e%2f%2e%2e%2fetc%2fpasswd",
             "/api/replays/" + sha, "/api/replays/" + sha + "/../x",
             "/api/replays/" + std::string(64, 'A'), "/../../../../etc/passwd",
             "/%2e%2e/%2e%2e/%2e%2e/etc/passwd", "/..%2f..%2f..%2fetc%2fpasswd"}) {
        SCOPED_TRACE(path);
        const auto r = s.client().Get(path.c_str());
        ASSERT_TRUE(r);
        EXPECT_GE(r->status, 400);
        EXPECT_EQ(r->body.find("root:"), std::string::npos);
    }
}

TEST(ScoreServer, ABurstFromOneAddressIsSlowedDown) {
    ScoreServer::Options o;
    o.perMinute = 3;
    Running s(o);
    const std::vector<uint8_t> junk(100, 'j');
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i) statuses.push_back(statusOf(s.post(junk, "x")));
    EXPECT_EQ(statuses, (std::vector<int>{422, 422, 422, 429, 429}));
    const auto r = s.post(junk, "x");
    ASSERT_EQ(statusOf(r), 429);
    EXPECT_GE(std::stoi(r->get_header_value("Retry-After")), 1);
}

// A verifier held at a gate the test opens: the line behind it fills up.
TEST(ScoreServer, AFullLineIsTurnedAwayAndWhatWasTakenIsKept) {
    TempDirectory dir;
    const fs::path gate = dir.path / "verifier";
    {
        std::ofstream(gate) << "#!/bin/sh\n: > " << (dir.path / "started") << "\nwhile [ ! -e "
                            << (dir.path / "go") << " ]; do :; done\n"
                            << "printf 'run r\\ngame 0 60\\nplayer 500 2 -\\nok 60\\n'\n";
    }
    fs::permissions(gate, fs::perms::owner_all);
    ScoreServer::Options o;
    o.workers = 1;
    o.waiting = 0;
    Running s(o, gate.string());
    int held = 0;
    std::thread first([&] { held = statusOf(s.post({1, 2, 3}, "first")); });
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(dir.path / "started") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(fs::exists(dir.path / "started"));
    const auto turned = s.post({4, 5, 6}, "second");
    ASSERT_EQ(statusOf(turned), 503);
    EXPECT_EQ(turned->get_header_value("Retry-After"), "5");
    std::ofstream(dir.path / "go") << "";
    first.join();
    EXPECT_EQ(held, 201);
    const auto top = s.store->top(10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].claim.name, "first");
}

TEST(ScoreServer, FiftyClientsWithOneRecordingMakeOneSetOfEntries) {
    ScoreServer::Options o;
    o.perMinute = 1000;
    o.threads = 64;
    Running s(o);
    const std::vector<uint8_t> game = keptRecording("setup-level3");
    std::vector<int> statuses(50);
    std::vector<std::thread> clients;
    for (size_t i = 0; i < statuses.size(); ++i)
        clients.emplace_back([&, i] {
            // As a real client does, one whose connection broke tries again (the
            // library's listen queue holds five connections).
            for (int attempt = 0; attempt < 5 && statuses[i] <= 0; ++attempt)
                statuses[i] = statusOf(s.post(game, "n" + std::to_string(i)));
        });
    for (auto& c : clients) c.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 49)
        << testing::PrintToString(statuses);
    EXPECT_EQ(s.store->top(100).size(), 1u);
}

// A client that sends its body a byte at a time is cut off when the body's time is up.
TEST(ScoreServer, ATricklingBodyIsCutOff) {
    ScoreServer::Options o;
    o.bodySeconds = 1;
    Running s(o);
    const auto start = std::chrono::steady_clock::now();
    // 100 bytes at most (20 s): only a server that never cuts it off fails for time.
    const std::string answer = exchange(
        s.port, "POST /api/replays HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n", 100);
    EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    EXPECT_TRUE(s.store->top(10).empty());
}
