// ScoreServerTest.cpp — the HTTP side on a port of its own: what a submission gets back
// and when, how refusals, limits and odd requests are answered, that a game is entered
// once however it is sent again, and that no kind of client keeps the table from readers.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "ServerWorld.h"
#include "server/ScoreServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

int statusOf(const httplib::Result& r) { return r ? r->status : -static_cast<int>(r.error()); }

// A server on a free port of 127.0.0.1 with a table (SQLite unless given), serving until
// it goes.
struct Running {
    TempDirectory dir;
    std::unique_ptr<Store> owned;
    Store* store;
    Verifier verifier;
    ScoreServer server;
    int port = -1;
    std::thread thread;

    explicit Running(ScoreServer::Options o = {}, std::string program = KT_SERVER_PROGRAM,
                     Store* other = nullptr)
        : owned(other ? nullptr : openStore("sqlite", dir.path)),
          store(other ? other : owned.get()), verifier(std::move(program), {}),
          server(withPortZero(o), *store, verifier) {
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
    httplib::Result post(const std::vector<uint8_t>& bytes, const std::string& name = "x",
                         const std::string& from = "") const {
        httplib::Headers headers;
        if (!from.empty()) headers.emplace("X-Forwarded-For", from);
        return client().Post(
            ("/api/replays?name=" + httplib::detail::encode_query_param(name)).c_str(), headers,
            text(bytes), "application/octet-stream");
    }
    // Posts, then follows the answer's Location while it says 202, as a client does.
    httplib::Result enter(const std::vector<uint8_t>& bytes, const std::string& name = "x") const {
        httplib::Result r = post(bytes, name);
        const auto deadline = Clock::now() + 60s;
        while (r && r->status == 202 && Clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            r = client().Get(r->get_header_value("Location").c_str());
        }
        return r;
    }
};

int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A connection of our own to the server: sends `head`, then `trickle` more bytes, one
// every 0.2 s until an answer comes, and returns the start of the answer ("" when the
// connection closes without one).
std::string talk(int port, const std::string& head, int trickle = 0,
                 const std::string& drip = "k") {
    const int fd = connectTo(port);
    if (fd < 0) return "";
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    timeval wait{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answer;
    for (int sent = 0; sent <= trickle && answer.empty(); ++sent) {
        if (sent > 0) send(fd, drip.data(), drip.size(), MSG_NOSIGNAL);
        char buffer[512];
        for (int tries = 0; tries < (trickle ? 1 : 50) && answer.empty(); ++tries) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) answer.assign(buffer, static_cast<size_t>(n));
            if (n == 0) tries = 50;
        }
    }
    close(fd);
    return answer;
}

// The recording with its header's start time moved and the header's checksum made good
// again: the same game, another file.
std::vector<uint8_t> restamped(std::vector<uint8_t> file, int64_t seconds) {
    const size_t facts = size_t{file[10]} | size_t{file[11]} << 8;
    for (int i = 0; i < 8; ++i) file[18 + i] += static_cast<uint8_t>(seconds >> (8 * i));
    const size_t end = 12 + facts;
    const uLong crc = crc32(0, file.data(), static_cast<uInt>(end));
    for (int i = 0; i < 4; ++i) file[end + i] = static_cast<uint8_t>(crc >> (8 * i));
    return file;
}

// The recording with its first clock reading one unit in the last place later.
std::vector<uint8_t> nudged(const std::vector<uint8_t>& file) {
    const auto walk = recordsOf(file);
    std::vector<Replay::Record> records = walk->records;
    records.front().seconds = std::nextafter(records.front().seconds, 1e300);
    return fileOf(records);
}

// A verifier held at a gate the test opens, which then proves one game of 500 points
// (its key from the bytes, so that two recordings are two games).
struct Gate {
    TempDirectory dir;
    fs::path program = dir.path / "verifier";
    Gate() {
        std::ofstream(program) << "#!/bin/sh\nkey=$(sha256sum | cut -c1-64)\n: > "
                               << (dir.path / "started") << "\nwhile [ ! -e " << (dir.path / "go")
                               << " ]; do sleep 0.01; done\n"
                               << "printf 'game 0 60 %s\\nplayer 500 2 -\\nok 60\\n' $key\n";
        fs::permissions(program, fs::perms::owner_all);
    }
    bool started() const {
        const auto deadline = Clock::now() + 30s;
        while (!fs::exists(dir.path / "started") && Clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return fs::exists(dir.path / "started");
    }
    void open() const { std::ofstream(dir.path / "go") << ""; }
};

// A store whose database cannot be reached, and says so in its own words.
struct BrokenStore : Store {
    [[noreturn]] static void fail() {
        throw StoreUnavailable("sqlite: COMMIT: database or disk is full /var/secret");
    }
    Added add(const Recording&, const std::vector<Claim>&, int64_t, double) override { fail(); }
    std::optional<std::vector<Entry>> entriesOf(const std::string&) override { fail(); }
    std::vector<Entry> top(int64_t) override { fail(); }
    std::optional<Entry> bestOf(const std::string&) override { fail(); }
    std::optional<std::vector<uint8_t>> recording(const std::string&) override { fail(); }
    Enqueued enqueue(const Submission&, const QueueBounds&, int64_t) override { fail(); }
    std::optional<SubmissionState> submission(const std::string&) override { fail(); }
    std::optional<Submission> claim(int64_t, int64_t, int64_t, int64_t) override { fail(); }
    void refuse(const std::string&, const std::string&, const std::string&, double,
                int64_t) override {
        fail();
    }
};

} // namespace

TEST(ScoreServer, ASubmittedGameIsRankedAndCanBeWatchedFromItsStart) {
    Running s;
    const std::vector<uint8_t> game = keptRecording("setup-level3");
    const auto queued = s.post(game, "Ada");
    ASSERT_EQ(statusOf(queued), 202);
    const std::string sha = queued->get_header_value("Location").substr(17);
    EXPECT_EQ(queued->get_header_value("Location"), "/api/submissions/" + sha);
    EXPECT_EQ(queued->get_header_value("Retry-After"), "1");
    EXPECT_EQ(queued->body, "{\"status\":\"queued\",\"poll\":\"/api/submissions/" + sha + "\"}");
    const auto first = s.enter(game, "Ada");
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
    const auto replay = s.client().Get(("/api/replays/" + sha).c_str());
    ASSERT_EQ(statusOf(replay), 200);
    EXPECT_EQ(replay->body, text(game));
    const auto page = s.client().Get("/scores");
    ASSERT_EQ(statusOf(page), 200);
    EXPECT_NE(page->body.find("<td>Ada</td><td>3000</td><td>7</td><td>1</td>"), std::string::npos);
    // The game begins 5 s into its recording (its Setup change comes first).
    EXPECT_NE(page->body.find("href=\"/?replay=/api/replays/" + sha + "&amp;from=5\">watch</a>"),
              std::string::npos);
    EXPECT_NE(first->body.find("\"from\":5"), std::string::npos);
    EXPECT_NE(page->body.find("whether a person or a program"), std::string::npos);
    EXPECT_NE(page->body.find("Each game is here once"), std::string::npos);
    EXPECT_EQ(statusOf(s.client().Get(("/api/submissions/" + std::string(64, 'c')).c_str())), 404);
}

// One played game is entered once, for whoever sent it first: the desktop's longer
// recording of the same run adds only its new games, and a copy under another name, with
// another start time, another first clock reading or cut at a block adds nothing.
TEST(ScoreServer, AGameIsEnteredOnceHoweverItIsSentAgain) {
    Running s;
    const std::vector<uint8_t> whole = keptRecording("ten-minutes");
    const std::vector<uint8_t> part = firstBlocks(whole, 0.45); // its first game is over
    ASSERT_EQ(statusOf(s.enter(part, "first")), 201);
    EXPECT_EQ(s.store->top(100).size(), 1u);
    const auto later = s.enter(whole, "first");
    ASSERT_EQ(statusOf(later), 201);
    EXPECT_EQ(s.store->top(100).size(), 3u);
    struct Copy {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Copy copies[] = {
        {"another start time", restamped(whole, 3600)},
        {"a later first clock reading", nudged(whole)},
        {"cut at a block", firstBlocks(whole, 0.7)},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.what);
        const auto r = s.enter(c.bytes, "thief");
        ASSERT_EQ(statusOf(r), 200) << (r ? r->body : "");
        EXPECT_EQ(r->body.find("thief"), std::string::npos) << r->body;
        EXPECT_NE(r->body.find("\"name\":\"first\""), std::string::npos) << r->body;
    }
    EXPECT_EQ(s.store->top(100).size(), 3u);
}

TEST(ScoreServer, RefusalsSayWhy) {
    Running s;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string name;
        int status;
        std::string refusal;
    };
    auto flipped = keptRecording("setup-level3");
    flipped[flipped.size() / 2] ^= 1;
    const Case cases[] = {
        {"damaged", flipped, "x", 422, "damaged"},
        {"no game over", keptRecording("quit-in-wave"), "x", 422, "no finished game"},
        {"a control character in the name", keptRecording("setup-level3"), "a\tb", 422, "name"},
        {"an empty name", keptRecording("setup-level3"), "", 400, "name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = s.enter(c.bytes, c.name);
        ASSERT_EQ(statusOf(r), c.status);
        EXPECT_NE(r->body.find("\"refusal\":\"" + c.refusal + "\""), std::string::npos) << r->body;
    }
    // A longer body is refused from its length alone, before it is sent.
    const std::string big = talk(s.port, "POST /api/replays HTTP/1.1\r\nHost: x\r\n"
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

// How a body is framed is never guessed: two lengths, or a length and chunking, are
// refused; a POST with neither is told at once.
TEST(ScoreServer, FramingIsRefusedWhenItIsAmbiguous) {
    Running s;
    struct Case {
        const char* what;
        std::string head;
        const char* status;
    };
    const Case cases[] = {
        {"two lengths", "Content-Length: 3\r\nContent-Length: 5\r\n\r\nabcde", "400"},
        {"a length and chunking",
         "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "400"},
        {"neither", "\r\n", "411"},
        {"a length that is no number", "Content-Length: 3x\r\n\r\nabc", "400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = Clock::now();
        const std::string answer =
            talk(s.port, "POST /api/replays HTTP/1.1\r\nHost: x\r\n" + c.head);
        EXPECT_EQ(answer.rfind(std::string("HTTP/1.1 ") + c.status, 0), 0u) << answer;
        EXPECT_LT(Clock::now() - start, 8s); // not after the body's deadline of 10 s
    }
}

TEST(ScoreServer, NamesAreEscapedOnThePage) {
    Running s;
    ASSERT_EQ(statusOf(s.enter(keptRecording("setup-level3"), "<b onclick=a()>")), 201);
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
    fs::create_directory(web.path / "sub");
    ScoreServer::Options o;
    o.webDirectory = web.path.string();
    Running s(o);
    const auto index = s.client().Get("/");
    ASSERT_EQ(statusOf(index), 200);
    EXPECT_EQ(index->body, "page");
    EXPECT_EQ(index->get_header_value("Server-Timing"), "kt-score-server");
    const std::string sha(64, 'a');
    for (const std::string& path : std::vector<std::string>{
             "/api/replays/../../../../etc/passwd", "/api/replays/%2e%2e%2f%2e%2e%2fetc%2fpasswd",
             "/api/replays/" + sha, "/api/replays/" + sha + "/../x",
             "/api/replays/" + std::string(64, 'A'), "/../../../../etc/passwd",
             "/%2e%2e/%2e%2e/%2e%2e/etc/passwd", "/..%2f..%2f..%2fetc%2fpasswd",
             "/index.html%00.png", "/sub", "/index.html%zz"}) {
        SCOPED_TRACE(path);
        const auto r = s.client().Get(path.c_str());
        ASSERT_TRUE(r);
        EXPECT_GE(r->status, 400);
        EXPECT_EQ(r->body.find("root:"), std::string::npos);
        EXPECT_EQ(r->body.find("page"), std::string::npos);
    }
}

// An address is charged what its verifications cost (at least a quarter of a second
// each, however fast): past its verifier seconds for the minute, it is told when to come
// back, and another address is not.
TEST(ScoreServer, AnAddressIsChargedInVerifierSeconds) {
    ScoreServer::Options o;
    o.line.cpuPerMinute = 1;
    o.forwarded = true;
    Running s(o);
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i) {
        const std::vector<uint8_t> junk(100, static_cast<uint8_t>('a' + i));
        httplib::Result r = s.post(junk, "x", "192.0.2.1");
        const auto deadline = Clock::now() + 60s;
        while (r && r->status == 202 && Clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            r = s.client().Get(r->get_header_value("Location").c_str());
        }
        statuses.push_back(statusOf(r));
    }
    EXPECT_EQ(statuses, (std::vector<int>{422, 422, 422, 422, 429}));
    const auto r = s.post(std::vector<uint8_t>(100, 'z'), "x", "192.0.2.1");
    ASSERT_EQ(statusOf(r), 429);
    EXPECT_GE(std::stoi(r->get_header_value("Retry-After")), 1);
    EXPECT_EQ(statusOf(s.post(std::vector<uint8_t>(100, 'z'), "x", "192.0.2.2")), 202);
}

// Reads never wait on verifications: with every verifier held, the table is read, the
// line fills, and who comes past it is told at once; an IPv6 client counts by its /64.
TEST(ScoreServer, AFullLineIsTurnedAwayAtOnceAndReadsGoOn) {
    Gate gate;
    ScoreServer::Options o;
    o.workers = 1;
    o.line.inLine = 3;
    o.line.perAddress = 1;
    o.forwarded = true;
    Running s(o, gate.program.string());
    ASSERT_EQ(statusOf(s.post({1, 2, 3}, "first", "2001:db8::1")), 202);
    ASSERT_TRUE(gate.started());
    EXPECT_EQ(statusOf(s.client().Get("/api/scores")), 200);
    EXPECT_EQ(statusOf(s.client().Get("/scores")), 200);
    const auto same64 = s.post({4, 5, 6}, "second", "2001:db8::2");
    ASSERT_EQ(statusOf(same64), 503);
    EXPECT_EQ(same64->get_header_value("Retry-After"), "5");
    EXPECT_EQ(same64->body, "{\"refusal\":\"busy\",\"detail\":\"try later\"}");
    EXPECT_EQ(statusOf(s.post({4, 5, 6}, "other", "2001:db8:0:1::1")), 202);
    EXPECT_EQ(statusOf(s.post({7, 8, 9}, "third", "192.0.2.7")), 202);
    EXPECT_EQ(statusOf(s.post({7, 8, 10}, "fourth", "192.0.2.8")), 503); // the line is full
    // The same recording again while it waits gets the same answer.
    const auto again = s.post({1, 2, 3}, "first", "2001:db8::1");
    ASSERT_EQ(statusOf(again), 202);
    EXPECT_NE(again->body.find("\"status\":\"verifying\""), std::string::npos) << again->body;
    gate.open();
    const auto entered = s.enter({1, 2, 3}, "first");
    ASSERT_EQ(statusOf(entered), 201);
    const auto deadline = Clock::now() + 30s;
    while (s.store->top(10).size() < 3 && Clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(s.store->top(10).size(), 3u);
}

// The database's own words (paths, "disk is full") go to the log, not to the client.
TEST(ScoreServer, AnUnreachableDatabaseIsOnlyBusyToTheClient) {
    BrokenStore broken;
    Running s({}, KT_SERVER_PROGRAM, &broken);
    for (const std::string& path : std::vector<std::string>{
             "/api/scores", "/scores", "/api/submissions/" + std::string(64, 'a')}) {
        SCOPED_TRACE(path);
        const auto r = s.client().Get(path.c_str());
        ASSERT_EQ(statusOf(r), 503);
        EXPECT_EQ(r->body, "{\"refusal\":\"busy\",\"detail\":\"try later\"}");
    }
    const auto posted = s.post({1, 2, 3});
    ASSERT_EQ(statusOf(posted), 503);
    EXPECT_EQ(posted->body.find("sqlite"), std::string::npos);
}

// A flood of submissions from one address is told to wait before it costs the database
// anything (this database answers nothing), and another address is not.
TEST(ScoreServer, AFloodIsTurnedAwayBeforeTheDatabase) {
    BrokenStore broken;
    ScoreServer::Options o;
    o.postsPerMinute = 3;
    o.forwarded = true;
    Running s(o, KT_SERVER_PROGRAM, &broken);
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i) statuses.push_back(statusOf(s.post({1, 2, 3}, "x", "192.0.2.1")));
    EXPECT_EQ(statuses, (std::vector<int>{503, 503, 503, 429, 429}));
    const auto flood = s.post({1, 2, 3}, "x", "192.0.2.1");
    EXPECT_GE(std::stoi(flood->get_header_value("Retry-After")), 1);
    EXPECT_EQ(statusOf(s.post({1, 2, 3}, "x", "192.0.2.2")), 503);
}

TEST(ScoreServer, FiftyClientsWithOneRecordingMakeOneSetOfEntries) {
    ScoreServer::Options o;
    o.http.perAddress = 100;
    o.postsPerMinute = 1000;
    Running s(o);
    const std::vector<uint8_t> game = keptRecording("setup-level3");
    std::vector<int> statuses(50);
    std::vector<std::thread> clients;
    for (size_t i = 0; i < statuses.size(); ++i)
        clients.emplace_back(
            [&, i] { statuses[i] = statusOf(s.enter(game, "n" + std::to_string(i))); });
    for (auto& c : clients) c.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201) +
                  std::count(statuses.begin(), statuses.end(), 200),
              50)
        << testing::PrintToString(statuses);
    EXPECT_EQ(s.store->top(100).size(), 1u);
}

// A client that sends its body a byte at a time is cut off when the body's time is up,
// and one that sends its head a line at a time when the head's is.
TEST(ScoreServer, TricklingClientsAreCutOff) {
    ScoreServer::Options o;
    o.http.bodySeconds = 1;
    o.http.headSeconds = 1;
    Running s(o);
    struct Case {
        const char* what;
        std::string head;
        std::string drip;
    };
    const Case cases[] = {
        {"a body", "POST /api/replays HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n", "k"},
        {"a head", "GET /api/scores HTTP/1.1\r\nHost: x\r\n", "X-A: b\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = Clock::now();
        // 100 drops at most (20 s): only a server that never cuts it off fails for time.
        const std::string answer = talk(s.port, c.head, 100, c.drip);
        EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
        EXPECT_LT(Clock::now() - start, 15s);
    }
    EXPECT_TRUE(s.store->top(10).empty());
}

// Heads are bounded in size and in fields.
TEST(ScoreServer, HugeHeadsAreRefused) {
    Running s;
    std::string many;
    for (int i = 0; i < 100; ++i) many += "X-" + std::to_string(i) + ": v\r\n";
    const std::string big = "X-Big: " + std::string(64 << 10, 'b') + "\r\n";
    for (const std::string& fields : {many, big}) {
        const std::string answer =
            talk(s.port, "GET /api/scores HTTP/1.1\r\nHost: x\r\n" + fields + "\r\n");
        EXPECT_EQ(answer.rfind("HTTP/1.1 431", 0), 0u) << answer.substr(0, 100);
    }
}

// Idle and slow connections take no thread: with 40 of each open, the table answers.
TEST(ScoreServer, IdleAndSlowConnectionsDoNotStopReads) {
    ScoreServer::Options o;
    o.http.threads = 2;
    o.http.idleSeconds = 60;
    o.http.headSeconds = 60;
    o.http.perAddress = 100;
    Running s(o);
    std::vector<int> held;
    for (int i = 0; i < 80; ++i) {
        const int fd = connectTo(s.port);
        ASSERT_GE(fd, 0);
        if (i % 2) send(fd, "GET /scores HTTP/1.1\r\n", 22, MSG_NOSIGNAL); // and no more
        held.push_back(fd);
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(statusOf(s.client().Get("/api/scores")), 200);
    for (int fd : held) close(fd);
}

// Connection: close is honoured at once: the answer, then the end of the stream.
TEST(ScoreServer, ConnectionCloseIsHonoured) {
    ScoreServer::Options o;
    o.http.idleSeconds = 60;
    Running s(o);
    const int fd = connectTo(s.port);
    ASSERT_GE(fd, 0);
    const std::string request = "GET /api/scores HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    timeval wait{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answer;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, static_cast<size_t>(n));
    close(fd);
    EXPECT_EQ(n, 0); // closed by the server, not timed out
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
}
