// ScoreServer.cpp — routes, limits and the way from a recording to its entries.
#include "server/ScoreServer.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "server/Names.h"
#include "server/Pages.h"

namespace {

constexpr const char* json = "application/json";
constexpr int64_t busySeconds = 5; // Retry-After for a full line or an unreachable database

std::string sha256(const std::vector<uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

// The claims of every finished game, the names the game did not ask for taken from the
// submission; nothing when such a name is needed and breaks the rules.
std::optional<std::vector<Claim>> claimsOf(const Verdict& v, const std::string& submitted) {
    const std::optional<std::string> name = Names::submitted(submitted);
    std::vector<Claim> claims;
    for (size_t g = 0; g < v.games.size(); ++g) {
        const auto& players = v.games[g].players;
        for (size_t p = 0; p < players.size(); ++p) {
            if (!players[p].name && !name) return std::nullopt;
            claims.push_back(Claim{static_cast<int64_t>(g + 1), static_cast<int64_t>(p + 1),
                                   static_cast<int64_t>(players.size()), players[p].score,
                                   players[p].wave, players[p].name.value_or(name.value_or(""))});
        }
    }
    return claims;
}

ScoreServer::Answer refuse(int status, const std::string& reason, const std::string& detail,
                           int64_t retryAfter = 0) {
    return {status, Pages::refusal(reason, detail), retryAfter};
}

void reply(httplib::Response& res, const ScoreServer::Answer& a, const char* type = json) {
    res.status = a.status;
    if (a.retryAfter > 0) res.set_header("Retry-After", std::to_string(a.retryAfter));
    res.set_content(a.body, type);
}

} // namespace

ScoreServer::ScoreServer(Options options, Store& store, const Verifier& verifier)
    : options_(std::move(options)), store_(store), verifier_(verifier),
      admission_(options_.workers, options_.waiting), rate_(options_.perMinute),
      http_(std::make_unique<httplib::Server>()) {
    const int threads = options_.threads;
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_->set_payload_max_length(options_.maxBytes);
    // Headers and body go out in two writes: without this, a reader waits for the
    // delayed acknowledgement of the first (40 ms) before the second leaves.
    http_->set_tcp_nodelay(true);
    http_->set_read_timeout(5);
    http_->set_write_timeout(5);
    http_->set_keep_alive_timeout(5);
    routes();
}

ScoreServer::~ScoreServer() = default;

int ScoreServer::bind() {
    if (options_.port == 0) return http_->bind_to_any_port(options_.host);
    return http_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
}

void ScoreServer::serve() { http_->listen_after_bind(); }

void ScoreServer::stop() { http_->stop(); }

std::string ScoreServer::addressOf(const httplib::Request& request) const {
    if (options_.forwarded && request.has_header("X-Forwarded-For")) {
        const std::string hops = request.get_header_value("X-Forwarded-For");
        const size_t comma = hops.rfind(',');
        const std::string last = comma == std::string::npos ? hops : hops.substr(comma + 1);
        return last.substr(last.find_first_not_of(' '));
    }
    return request.remote_addr;
}

ScoreServer::Answer ScoreServer::submit(const std::vector<uint8_t>& bytes,
                                        const std::string& name) {
    const std::string sha = sha256(bytes);
    try {
        if (auto known = store_.entriesOf(sha)) return {200, Pages::submitted(sha, *known)};
        const std::optional<Verdict> verdict = verifyOnce(sha, bytes);
        if (!verdict) return refuse(503, "busy", "every verifier is busy", busySeconds);
        const Verdict& v = *verdict;
        if (!v.refusal.empty()) return refuse(422, v.refusal, v.detail);
        if (v.games.empty())
            return refuse(422, "no finished game", "no game in the recording reached its end");
        const auto claims = claimsOf(v, name);
        if (!claims)
            return refuse(422, "name",
                          "a game asked for no name, and the name sent is not one the game takes");
        const Store::Added added = store_.add({sha, v.run, bytes}, *claims, std::time(nullptr));
        return {added.created ? 201 : 200, Pages::submitted(sha, added.entries)};
    } catch (const StoreUnavailable& e) {
        return refuse(503, "database", e.what(), busySeconds);
    }
}

// The same recording sent many times at once is verified once; the others wait for it.
std::optional<Verdict> ScoreServer::verifyOnce(const std::string& sha,
                                               const std::vector<uint8_t>& bytes) {
    std::promise<std::optional<Verdict>> mine;
    std::shared_future<std::optional<Verdict>> theirs;
    {
        std::lock_guard hold(flightsLock_);
        auto [it, fresh] = flights_.try_emplace(sha, mine.get_future().share());
        if (!fresh) theirs = it->second;
    }
    if (theirs.valid()) return theirs.get();
    std::optional<Verdict> verdict;
    if (std::optional<Admission::Ticket> ticket = admission_.enter())
        verdict = verifier_.verify(bytes);
    mine.set_value(verdict);
    std::lock_guard hold(flightsLock_);
    flights_.erase(sha);
    return verdict;
}

void ScoreServer::routes() {
    http_->Post("/api/replays", [this](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& reader) {
        res.set_header("Connection", "close"); // what is left of a refused body is not read
        if (auto wait = rate_.take(addressOf(req), RateLimit::Clock::now()))
            return reply(res, refuse(429, "rate", "too many submissions from one address", *wait));
        if (std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) >
            options_.maxBytes)
            return reply(res, refuse(413, "too large", "a recording has at most 1 MiB"));
        // One deadline for the whole body, however slowly it trickles in.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(options_.bodySeconds));
        std::vector<uint8_t> body;
        bool late = false;
        bool large = false;
        const bool whole = reader([&](const char* data, size_t length) {
            late = std::chrono::steady_clock::now() > deadline;
            large = body.size() + length > options_.maxBytes;
            if (late || large) return false;
            body.insert(body.end(), data, data + length);
            return true;
        });
        if (large) return reply(res, refuse(413, "too large", "a recording has at most 1 MiB"));
        if (late || !whole)
            return reply(res, refuse(408, "slow", "the recording did not arrive in time"));
        reply(res, submit(body, req.get_param_value("name")));
    });
    http_->Get("/api/scores", [this](const httplib::Request& req, httplib::Response& res) {
        try {
            std::optional<Entry> you;
            if (req.has_param("name")) you = store_.bestOf(req.get_param_value("name"));
            reply(res, {200, Pages::scores(store_.top(100), you)});
        } catch (const StoreUnavailable& e) {
            reply(res, refuse(503, "database", e.what(), busySeconds));
        }
    });
    http_->Get("/scores", [this](const httplib::Request&, httplib::Response& res) {
        try {
            reply(res, {200, Pages::table(store_.top(100))}, "text/html; charset=utf-8");
        } catch (const StoreUnavailable& e) {
            reply(res, refuse(503, "database", e.what(), busySeconds));
        }
    });
    http_->Get(R"(/api/replays/([0-9a-f]{64}))", [this](const httplib::Request& req,
                                                        httplib::Response& res) {
        try {
            const auto bytes = store_.recording(req.matches[1]);
            if (!bytes) return reply(res, refuse(404, "unknown", "no such recording"));
            res.set_content(std::string(bytes->begin(), bytes->end()), "application/octet-stream");
        } catch (const StoreUnavailable& e) {
            reply(res, refuse(503, "database", e.what(), busySeconds));
        }
    });
    // The page learns from this header that a score server served it, so that a page
    // served anywhere else neither offers nor asks anything (worldscores.js).
    if (!options_.webDirectory.empty())
        http_->set_mount_point("/", options_.webDirectory, {{"Server-Timing", "kt-score-server"}});
}
