// Store.h — where the world table lives: the accepted recordings, the games they proved,
// the entries of those games, and the line of submissions waiting to be verified, behind
// one interface with two keepers (SQLite in one file, PostgreSQL for servers on several
// machines that share one database, and with it the line).
//
//   std::unique_ptr<Store> store = openStore("sqlite", dataDirectory);
//   store->enqueue(submission, bounds, now);      // the HTTP side, at once
//   auto job = store->claim(now, wait, stale);    // a verifier, when free
//   store->add({sha, bytes}, claims, now, cpu);   // or store->refuse(sha, ...)
//   for (const Entry& e : store->top(100)) ...
//
// A game is entered once, under the key of what it is (Claim::gameKey), for the first
// recording that proved it; a recording that proves it again adds nothing. Every call is
// one transaction and may come from any thread. A keeper whose database cannot be
// reached throws StoreUnavailable; the caller answers "try again later".
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What one player's part of a finished game proved.
struct Claim {
    int64_t game = 1;    // the game's number in its recording, from 1
    int64_t player = 1;  // 1 or 2
    int64_t players = 1; // 1 or 2
    int64_t score = 0;
    int64_t wave = 0;
    std::string name;      // UTF-8, at most 19 characters
    std::string gameKey;   // what the game is (GameKey.h): the same for every copy of it
    int64_t startTick = 0; // where the game begins in its recording
    bool operator==(const Claim&) const = default;
};

// A claim in the table.
struct Entry {
    Claim claim;
    std::string replay;     // SHA-256 of the first recording that proved it
    int64_t acceptedAt = 0; // Unix seconds
    int64_t rank = 0;       // 1 for the best; equal scores rank by who came first
};

// A verified file.
struct Recording {
    std::string sha; // SHA-256 of the bytes, lower-case hex
    std::vector<uint8_t> bytes;
};

// A file waiting for its verification, and who sent it.
struct Submission {
    std::string sha;
    std::vector<uint8_t> bytes;
    std::optional<std::string> name; // sent with ?name=, for games that asked for none
    std::string address;             // the sender, as the limits count it
};

// Where a submission stands.
struct SubmissionState {
    enum class Stage { queued, verifying, entered, refused };
    Stage stage = Stage::queued;
    bool created = false; // entered: it made a new entry
    std::string refusal;  // refused: why ("busy" when it waited too long)
    std::string detail;
};

// How much may wait: in all, from one address, and the verifier seconds one address may
// have used in the last minute.
struct QueueBounds {
    int64_t inLine = 32;
    int64_t perAddress = 4;
    double cpuPerMinute = 60;
};

struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Store {
public:
    struct Added {
        bool created = false; // a new entry came of it
        std::vector<Entry> entries;
    };
    struct Enqueued {
        enum class Outcome { inLine, known, busy, spent };
        Outcome outcome = Outcome::inLine;
        SubmissionState state;  // known: where the earlier submission of it stands
        int64_t retryAfter = 0; // spent: seconds until the address may send again
    };

    virtual ~Store() = default;

    // Keeps the recording, the games it proved and those of its claims whose game is not
    // in the table yet, and marks its submission (if any) entered, charged `cpu`
    // verifier seconds; the entries of its games come back with their ranks.
    virtual Added add(const Recording& recording, const std::vector<Claim>& claims, int64_t now,
                      double cpu = 0) = 0;
    // The entries of the games the recording proved; nothing when it is not kept.
    virtual std::optional<std::vector<Entry>> entriesOf(const std::string& sha) = 0;
    // The best `limit` entries, best first.
    virtual std::vector<Entry> top(int64_t limit) = 0;
    // The best entry under this name, with its rank.
    virtual std::optional<Entry> bestOf(const std::string& name) = 0;
    virtual std::optional<std::vector<uint8_t>> recording(const std::string& sha) = 0;

    // Puts the submission in line, unless one of the same bytes is there already (known),
    // the line or the address's share of it is full (busy), or the address has used its
    // verifier seconds (spent).
    virtual Enqueued enqueue(const Submission& s, const QueueBounds& bounds, int64_t now) = 0;
    virtual std::optional<SubmissionState> submission(const std::string& sha) = 0;
    // The next submission to verify, now marked verifying: first the address with the
    // fewest verifications running, then the one that used the fewest verifier seconds,
    // then the oldest. Before that, a submission in line since before `waitedSince` is
    // refused as "busy", one verifying since before `staleSince` (its verifier died) goes
    // back in line, and finished ones from before `forgetBefore` are forgotten.
    virtual std::optional<Submission> claim(int64_t now, int64_t waitedSince, int64_t staleSince,
                                            int64_t forgetBefore) = 0;
    virtual void refuse(const std::string& sha, const std::string& reason,
                        const std::string& detail, double cpu, int64_t now) = 0;
};

// "sqlite" (the file scores.sqlite in the data directory) or a PostgreSQL address
// ("postgresql://..." or "postgres://..."); throws std::invalid_argument for anything else.
std::unique_ptr<Store> openStore(const std::string& database,
                                 const std::filesystem::path& dataDirectory);

// What both keepers decide alike.
namespace StoreRules {

// The window in which an address's verifier seconds are counted.
inline constexpr int64_t minute = 60;

// The columns of a submission's state, read back.
SubmissionState state(const std::string& stage, bool created, std::string refusal,
                      std::string detail);

// The line as a new submission finds it.
struct Line {
    std::optional<SubmissionState> earlier; // the same bytes, sent before
    int64_t all = 0;                        // in line or verifying
    int64_t mine = 0;                       // of those, from this address
    double spent = 0;                       // verifier seconds this address used this minute
    int64_t firstEnd = 0;                   // when the first of those ended
};
Store::Enqueued admit(const Line& line, const QueueBounds& bounds, int64_t now);

} // namespace StoreRules
