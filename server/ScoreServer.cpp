// ScoreServer.cpp — routes, the line, and the way from a recording to its entries.
#include "server/ScoreServer.h"

#include <arpa/inet.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "server/Log.h"
#include "server/Names.h"
#include "server/Pages.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t busySeconds = 5;     // Retry-After for a full line or an unreachable database
constexpr int64_t pollSeconds = 1;     // Retry-After while a submission waits
// A recording refused after 0.01 seconds is still charged 0.25, so many quick failures also use up
// an address's verifier time.
constexpr double minimumCharge = 0.25; // verifier seconds, however fast it was refused

// SHA-256 gives 32 bytes, so the text has 64 lowercase digits, exactly the form isSha() accepts.
// It is the key of a recording in the store and in the URLs.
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

// Uppercase digits are turned away too, since the store's keys are lowercase and would not match
// them.
bool isSha(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A retryAfter of 0 means no Retry-After header.
HttpResponse json(int status, std::string body, int64_t retryAfter = 0) {
    HttpResponse r{status, std::move(body), "application/json", {}, {}};
    if (retryAfter > 0) r.headers.emplace_back("Retry-After", std::to_string(retryAfter));
    return r;
}

HttpResponse refuse(int status, const std::string& reason, const std::string& detail,
                    int64_t retryAfter = 0) {
    return json(status, Pages::refusal(reason, detail), retryAfter);
}

// What the client hears of a database that cannot be reached: only that it may try
// later. The operator's log gets the reason.
HttpResponse unavailable(const StoreUnavailable& e) {
    Log::write(Log::error, "database", {{"detail", e.what()}});
    return refuse(503, "busy", "try later", busySeconds);
}

// The sha and stage go into the JSON without escaping. That holds because the sha is either our
// own digest or has passed isSha(), and the stage is a literal.
HttpResponse waiting(const std::string& sha, const char* stage) {
    const std::string poll = "/api/submissions/" + sha;
    HttpResponse r = json(
        202, std::string("{\"status\":\"") + stage + "\",\"poll\":\"" + poll + "\"}", pollSeconds);
    r.headers.emplace_back("Location", poll);
    return r;
}

// The claims of every finished game, the names the game did not ask for taken from the
// submission; nothing when such a name is needed and there is none.
std::optional<std::vector<Claim>> claimsOf(const Verdict& v,
                                           const std::optional<std::string>& name) {
    std::vector<Claim> claims;
    for (size_t g = 0; g < v.games.size(); ++g) {
        const auto& players = v.games[g].players;
        for (size_t p = 0; p < players.size(); ++p) {
            // One player without a name is enough to refuse the whole recording, even if its other
            // games are complete, so a recording is entered whole or not at all.
            if (!players[p].name && !name) return std::nullopt;
            // Games and players count from 1 here: the first player of the second game is game 2,
            // player 1. keys runs parallel to games, one key for each. A name recorded in the game
            // wins over the one submitted.
            claims.push_back(Claim{static_cast<int64_t>(g + 1), static_cast<int64_t>(p + 1),
                                   static_cast<int64_t>(players.size()), players[p].score,
                                   players[p].wave, players[p].name.value_or(name.value_or("")),
                                   v.keys[g], v.games[g].startTick});
        }
    }
    return claims;
}

// An IPv6 client holds a /64 as easily as one address: the limits count it as one.
std::string limitKey(const std::string& address) {
    // Text without a colon, or that does not parse as IPv6, is returned unchanged and serves as
    // its own key.
    in6_addr six{};
    if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &six) != 1)
        return address;
    // Clears the last 8 of the 16 bytes, the half a client may choose freely within its network.
    // Two addresses that differ only there end up with the same text, and so share one bucket and
    // one allowance of verifier time.
    std::fill(six.s6_addr + 8, six.s6_addr + 16, 0);
    char text[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, &six, text, sizeof text);
    return std::string(text) + "/64";
}

const char* typeOf(const std::filesystem::path& file) {
    static constexpr std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".wasm", "application/wasm"},
        {".css", "text/css"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".json", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".webmanifest", "application/manifest+json"}};
    // The comparison is case-sensitive and takes only the last extension: "a.min.js" is
    // JavaScript, while "A.PNG" falls through to the plain byte type.
    const std::string extension = file.extension().string();
    for (const auto& [ending, type] : types)
        if (extension == ending) return type;
    return "application/octet-stream";
}

} // namespace

// The options are moved into the member first, so the later initialisers read options_ and not the
// emptied parameter. The handler captures this, which ties the HTTP server to this object's
// address.
ScoreServer::ScoreServer(Options options, Store& store, const Verifier& verifier)
    : options_(std::move(options)), store_(store), verifier_(verifier),
      posts_(options_.postsPerMinute),
      http_(options_.http, [this](const HttpRequest& r) { return handle(r); }) {}

// stop() only signals. The workers are joined at the end of serve(), so serve() must have returned
// before the object is destroyed.
ScoreServer::~ScoreServer() { stop(); }

int ScoreServer::bind() { return http_.bind(options_.host, options_.port); }

// Blocks until the HTTP server ends. The verifying threads start first, so submissions left in the
// store from an earlier run are taken up even before a request arrives.
void ScoreServer::serve() {
    for (int64_t i = 0; i < options_.workers; ++i) workers_.emplace_back([this] { verifyLoop(); });
    http_.serve();
    {
        // Set again here because the HTTP server may return without stop() having been called; the
        // workers would then never leave their loop and join() would hang.
        std::lock_guard hold(lock_);
        stopping_ = true;
    }
    work_.notify_all();
    for (auto& w : workers_) w.join();
    workers_.clear();
}

// The flag is set under the lock that the workers hold when they read it. A worker busy with a
// recording finishes it first and sees the flag on its next round.
void ScoreServer::stop() {
    {
        std::lock_guard hold(lock_);
        stopping_ = true;
    }
    work_.notify_all();
    http_.stop();
}

// The header counts only when the options say a proxy stands in front; otherwise any client could
// choose its own address. The last hop is taken because the nearest proxy appends it, while those
// before it may come from the client: "a, b" gives "b".
std::string ScoreServer::addressOf(const HttpRequest& request) const {
    const std::string hops = request.header("X-Forwarded-For");
    if (!options_.forwarded || hops.empty()) return request.address;
    const size_t comma = hops.rfind(',');
    const std::string last = comma == std::string::npos ? hops : hops.substr(comma + 1);
    // Drops the space after the comma. If nothing but spaces remains, the address of the
    // connection is used instead.
    const size_t start = last.find_first_not_of(' ');
    return start == std::string::npos ? request.address : last.substr(start);
}

// The order of the tests matters. The exact path /api/replays is the only one that takes a POST,
// so it comes before the general refusal of other methods, and whatever no route claims is looked
// up as a file of the page.
HttpResponse ScoreServer::handle(const HttpRequest& r) {
    static const std::string submissions = "/api/submissions/";
    static const std::string replays = "/api/replays/";
    const bool get = r.method == "GET" || r.method == "HEAD";
    if (r.path == "/api/replays")
        return r.method == "POST" ? submit(r) : refuse(405, "method", "POST a recording here");
    if (!get) return refuse(405, "method", "only GET here");
    if (r.path.rfind(submissions, 0) == 0) {
        const std::string sha = r.path.substr(submissions.size());
        return isSha(sha) ? poll(sha) : refuse(404, "unknown", "no such submission");
    }
    if (r.path.rfind(replays, 0) == 0) {
        const std::string sha = r.path.substr(replays.size());
        return isSha(sha) ? recording(sha) : refuse(404, "unknown", "no such recording");
    }
    if (r.path == "/api/scores") return scores(r);
    if (r.path == "/scores") return table();
    return file(r.path);
}

// Checks run from cheap to costly: the name, then the address's bucket, and only then the digest
// and the database. The verification itself never happens in the request; the client gets a 202
// with a place to poll, and a worker does the rest.
HttpResponse ScoreServer::submit(const HttpRequest& request) {
    const std::optional<std::string> sent = request.parameter("name");
    // Leaving the name out is allowed, since the recording may carry its own names; sending an
    // empty one is an error.
    if (sent && sent->empty()) return refuse(400, "name", "an empty name");
    std::optional<std::string> name;
    if (sent) {
        name = Names::submitted(*sent);
        if (!name) return refuse(422, "name", "the name sent is not one the game takes");
    }
    const std::string address = limitKey(addressOf(request));
    if (auto wait = posts_.take(address, RateLimit::Clock::now())) {
        Log::write(Log::warning, "refused", {{"reason", "flood"}, {"address", address}});
        return refuse(429, "rate", "too many submissions from one address", *wait);
    }
    const std::string sha = sha256(request.body);
    try {
        // A recording already accepted is answered at once with its entries and takes no place in
        // line and no verifier time.
        if (auto known = store_.entriesOf(sha)) return json(200, Pages::submitted(sha, *known));
        const auto now = static_cast<int64_t>(std::time(nullptr));
        const Store::Enqueued e =
            store_.enqueue({sha, request.body, name, address}, options_.line, now);
        using Outcome = Store::Enqueued::Outcome;
        if (e.outcome == Outcome::busy) {
            Log::write(Log::warning, "refused", {{"reason", "busy"}, {"address", address}});
            return refuse(503, "busy", "try later", busySeconds);
        }
        if (e.outcome == Outcome::spent) {
            Log::write(Log::warning, "refused", {{"reason", "rate"}, {"address", address}});
            return refuse(429, "rate", "this address used its verifier time for now", e.retryAfter);
        }
        if (e.outcome == Outcome::inLine) {
            // Wakes one worker of this server, so the job need not wait for the next regular look.
            // If all are busy, the row stays in the store until one claims it.
            work_.notify_one();
            Log::write(Log::info, "queued", {{"sha", sha}, {"address", address}});
            return waiting(sha, "queued");
        }
        // What remains is a recording that was submitted before: the client gets the state of that
        // submission, just as if it had polled.
        return poll(sha);
    } catch (const StoreUnavailable& e) {
        return unavailable(e);
    }
}

// Turns the stored state into a status: 202 while it waits or runs, 422 when refused, 201 or 200
// once its entries are in. submit() uses it as well.
HttpResponse ScoreServer::poll(const std::string& sha) {
    try {
        const std::optional<SubmissionState> s = store_.submission(sha);
        using Stage = SubmissionState::Stage;
        if (!s) {
            // A submission's row can be forgotten while its recording stays in the table, so the
            // entries are tried before answering 404.
            if (auto known = store_.entriesOf(sha)) return json(200, Pages::submitted(sha, *known));
            return refuse(404, "unknown", "no such submission, or forgotten");
        }
        if (s->stage == Stage::queued) return waiting(sha, "queued");
        if (s->stage == Stage::verifying) return waiting(sha, "verifying");
        // This stored refusal is answered as temporary, with a Retry-After, where any other is
        // final and gets a 422.
        if (s->stage == Stage::refused && s->refusal == "busy")
            return refuse(503, "busy", "try later", busySeconds);
        if (s->stage == Stage::refused) return refuse(422, s->refusal, s->detail);
        const auto entries = store_.entriesOf(sha);
        // 201 only if this submission brought at least one new entry; 200 if all of them were in
        // the table already.
        return json(s->created ? 201 : 200,
                    Pages::submitted(sha, entries.value_or(std::vector<Entry>{})));
    } catch (const StoreUnavailable& e) {
        return unavailable(e);
    }
}

HttpResponse ScoreServer::scores(const HttpRequest& request) {
    try {
        std::optional<Entry> you;
        // Without a name, or with one that has no entry, you stays empty and appears as null in
        // the JSON.
        if (auto name = request.parameter("name")) you = store_.bestOf(*name);
        return json(200, Pages::scores(store_.top(100), you));
    } catch (const StoreUnavailable& e) {
        return unavailable(e);
    }
}

HttpResponse ScoreServer::table() {
    try {
        return {200, Pages::table(store_.top(100)), "text/html; charset=utf-8", {}, {}};
    } catch (const StoreUnavailable& e) {
        return unavailable(e);
    }
}

HttpResponse ScoreServer::recording(const std::string& sha) {
    try {
        const auto bytes = store_.recording(sha);
        if (!bytes) return refuse(404, "unknown", "no such recording");
        return {200, std::string(bytes->begin(), bytes->end()), "application/octet-stream", {}, {}};
    } catch (const StoreUnavailable& e) {
        return unavailable(e);
    }
}

// A file of the page, by its decoded path: nothing outside the directory, nothing that
// hides a NUL or a step up, nothing but regular files.
HttpResponse ScoreServer::file(const std::string& path) const {
    const HttpResponse none = refuse(404, "unknown", "no such file");
    // With no directory configured the server offers only its API and the table.
    if (options_.webDirectory.empty()) return none;
    const std::optional<std::string> decoded = percentDecoded(path);
    if (!decoded || decoded->empty() || decoded->front() != '/' ||
        decoded->find("..") != std::string::npos || decoded->find('\\') != std::string::npos)
        return none;
    const std::string relative = *decoded == "/" ? "index.html" : decoded->substr(1);
    const std::filesystem::path at = std::filesystem::path(options_.webDirectory) / relative;
    std::error_code error;
    // The overload with an error code reports failure as false instead of throwing, so an
    // unreadable path becomes a 404.
    if (!std::filesystem::is_regular_file(at, error)) return none;
    // The page learns from this header that a score server served it, so that a page
    // served anywhere else neither offers nor asks anything (worldscores.js).
    return {200, {}, typeOf(at), {{"Server-Timing", "kt-score-server"}}, at.string()};
}

void ScoreServer::verifyLoop() {
    // A submission still "verifying" after this long is put back in line, so the limit must exceed
    // the longest verification. With a wall limit of 60 seconds it is 90; without the margin, a
    // slow but healthy run could be taken up twice.
    const double stale = verifier_.wallSeconds() + 30;
    for (;;) {
        {
            std::lock_guard hold(lock_);
            // The only way out of the loop, checked before each claim, so no new recording is
            // begun once stopping has been asked for.
            if (stopping_) return;
        }
        std::optional<Submission> job;
        bool failed = false;
        try {
            const auto now = static_cast<int64_t>(std::time(nullptr));
            job = store_.claim(now, now - static_cast<int64_t>(options_.waitSeconds),
                               now - static_cast<int64_t>(stale),
                               now - static_cast<int64_t>(options_.forgetSeconds));
        } catch (const StoreUnavailable& e) {
            Log::write(Log::error, "database", {{"detail", e.what()}});
            failed = true;
        }
        if (job) {
            // Runs without the lock, so other workers and stop() are not held up. The loop then
            // goes straight to the next claim and sleeps only when the line is empty.
            verifyOne(*job);
            continue;
        }
        // Nothing in line: wait for a submission here, or look again soon for one that
        // another server put in a shared line.
        std::unique_lock hold(lock_);
        // Waits a full second after a database failure, so an outage is not met with constant
        // attempts, and 200 ms otherwise. Waking early for no reason does no harm: the loop just
        // asks the store again.
        work_.wait_for(hold, std::chrono::milliseconds(failed ? 1000 : 200));
    }
}

// Settles one claimed submission: the verifier's verdict, then the two checks made here, decide
// between add() and refuse(). Either call also records the verifier time charged to the address.
void ScoreServer::verifyOne(const Submission& job) {
    const auto started = Clock::now();
    const Verdict v = verifier_.verify(job.bytes);
    // This is the amount charged. The log lines below show the measured time instead, so the two
    // can differ for short runs.
    const double cpu = std::max(v.cpuSeconds, minimumCharge);
    // Taken after the verification, so the stored time is when the recording was settled and not
    // when the work began.
    const auto now = static_cast<int64_t>(std::time(nullptr));
    std::string reason = v.refusal;
    std::string detail = v.detail;
    std::optional<std::vector<Claim>> claims;
    // The verifier's own refusal has precedence; a recording it accepts may still hold no finished
    // game, and then there is nothing to enter.
    if (reason.empty() && v.games.empty()) {
        reason = "no finished game";
        detail = "no game in the recording reached its end";
    }
    if (reason.empty()) {
        claims = claimsOf(v, job.name);
        if (!claims) {
            reason = "name";
            detail = "a game asked for no name, and none was sent";
        }
    }
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f",
                  std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    char cpuText[32];
    std::snprintf(cpuText, sizeof cpuText, "%.3f", v.cpuSeconds);
    if (v.refusal == "limits")
        Log::write(Log::warning, "verifier-stopped",
                   {{"sha", job.sha},
                    {"address", job.address},
                    {"detail", v.detail},
                    {"cpu", cpuText},
                    {"ms", ms}});
    try {
        bool created = false;
        // An empty reason implies that claims were built above, which is what makes the
        // dereference valid. Any new check that leaves claims unset must also set a reason.
        if (reason.empty())
            created = store_.add({job.sha, job.bytes}, *claims, now, cpu).created;
        else
            store_.refuse(job.sha, reason, detail, cpu, now);
        Log::write(Log::info, "verified",
                   {{"sha", job.sha},
                    {"address", job.address},
                    {"outcome", reason.empty() ? (created ? "entered" : "known") : "refused"},
                    {"reason", reason.empty() ? "-" : reason},
                    {"cpu", cpuText},
                    {"ms", ms},
                    {"memory_kib", std::to_string(v.memoryKiB)}});
    } catch (const StoreUnavailable& e) {
        // The submission stays "verifying" and goes back in line once it is stale.
        Log::write(Log::error, "database", {{"detail", e.what()}});
    }
}
