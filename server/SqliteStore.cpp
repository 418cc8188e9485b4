// SqliteStore.cpp — the table's SQL on SQLite: prepared statements bound by position,
// one immediate transaction per recording.
#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <variant>

#include "server/StoreQueries.h"

namespace {

// Keeps the table and the line of submissions through two connections to one file: db_ writes and
// reader_ looks things up, each behind its own mutex. Writing calls hand a lambda to
// transaction(), which commits or rolls back; lookups see what was committed. A submission goes in
// by enqueue, is taken by claim and ends in add or refuse. The schema runs at each opening, so its
// statements must bear repeating. Foreign keys are on, so a replays row must exist before its
// proofs and entries.
constexpr const char* schema = R"(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = FULL;
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS replays (
    sha256 TEXT PRIMARY KEY, bytes BLOB NOT NULL, accepted_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS proofs (
    replay TEXT NOT NULL REFERENCES replays (sha256), game INTEGER NOT NULL,
    game_key TEXT NOT NULL, PRIMARY KEY (replay, game));
CREATE TABLE IF NOT EXISTS entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT, replay TEXT NOT NULL REFERENCES replays (sha256),
    game_key TEXT NOT NULL, game INTEGER NOT NULL, player INTEGER NOT NULL,
    players INTEGER NOT NULL, score INTEGER NOT NULL, wave INTEGER NOT NULL,
    name TEXT NOT NULL, start_tick INTEGER NOT NULL, accepted_at INTEGER NOT NULL,
    UNIQUE (game_key, player));
CREATE INDEX IF NOT EXISTS entries_by_rank ON entries (score DESC, id);
CREATE INDEX IF NOT EXISTS entries_by_name ON entries (name, score DESC, id);
CREATE TABLE IF NOT EXISTS submissions (
    id INTEGER PRIMARY KEY AUTOINCREMENT, sha256 TEXT NOT NULL UNIQUE, bytes BLOB NOT NULL,
    named INTEGER NOT NULL, name TEXT NOT NULL, address TEXT NOT NULL, state TEXT NOT NULL,
    created INTEGER NOT NULL DEFAULT 0, refusal TEXT NOT NULL DEFAULT '',
    detail TEXT NOT NULL DEFAULT '', cpu REAL NOT NULL DEFAULT 0,
    queued_at INTEGER NOT NULL, started_at INTEGER, finished_at INTEGER);
CREATE INDEX IF NOT EXISTS submissions_by_state ON submissions (state, id);
CREATE INDEX IF NOT EXISTS submissions_by_address ON submissions (address, finished_at);
)";

// sqlite3_errmsg describes the connection's latest call, so this must run before anything else
// uses db. The text is copied into the exception, which can then outlive the connection.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw StoreUnavailable("sqlite: " + what + ": " + sqlite3_errmsg(db));
}

using Value = std::variant<int64_t, double, std::string, const std::vector<uint8_t>*>;

// One prepared statement, finalized when it goes.
class Statement {
public:
    // Values fill the parameters from 1 up, so their order must match $1, $2 and so on. Only the
    // first statement in sql is compiled; scripts go through run().
    Statement(sqlite3* db, const char* sql, std::initializer_list<Value> values) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) fail(db, "prepare");
        int at = 1;
        for (const Value& v : values) bind(at++, v);
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while there is a row to read.
    bool step() {
        const int result = sqlite3_step(s_);
        if (result == SQLITE_ROW) return true;
        if (result != SQLITE_DONE) fail(db_, "step");
        return false;
    }
    int64_t integer(int column) const { return sqlite3_column_int64(s_, column); }
    double real(int column) const { return sqlite3_column_double(s_, column); }
    std::string text(int column) const {
        // The pointer is SQLite's and lasts until the next step or finalize, hence the copy. The
        // text is fetched before its byte count because fetching may convert the value and change
        // its length.
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
        return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(s_, column))) : "";
    }
    std::vector<uint8_t> blob(int column) const {
        // SQLite returns a null pointer for a zero-length blob as well as for NULL; both become an
        // empty vector.
        const auto* b = static_cast<const uint8_t*>(sqlite3_column_blob(s_, column));
        return b ? std::vector<uint8_t>(b, b + sqlite3_column_bytes(s_, column))
                 : std::vector<uint8_t>{};
    }
    // The entry in columns 0-9; its rank in column 10, or the given one.
    Entry entry(std::optional<int64_t> rank = std::nullopt) const {
        Entry e;
        // Filled by position in Claim's member order, so text(6) is gameKey and integer(7)
        // startTick. Reordering Claim or the SELECT lists means changing this too.
        e.claim = Claim{integer(0), integer(1), integer(2), integer(3),
                        integer(4), text(5),    text(6),    integer(7)};
        e.replay = text(8);
        e.acceptedAt = integer(9);
        // The top query selects no column 10, so its caller has to pass the rank.
        e.rank = rank ? *rank : integer(10);
        return e;
    }

private:
    void bind(int at, const Value& v) {
        int result = SQLITE_OK;
        if (auto* n = std::get_if<int64_t>(&v)) result = sqlite3_bind_int64(s_, at, *n);
        if (auto* x = std::get_if<double>(&v)) result = sqlite3_bind_double(s_, at, *x);
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the bind, so temporaries in the
        // value list may be gone by the time step() runs.
        if (auto* t = std::get_if<std::string>(&v))
            result =
                sqlite3_bind_text(s_, at, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
        // A blob travels as a pointer, which spares a copy of the whole recording in the value
        // list.
        if (auto* b = std::get_if<const std::vector<uint8_t>*>(&v))
            result = sqlite3_bind_blob(s_, at, (*b)->data(), static_cast<int>((*b)->size()),
                                       SQLITE_TRANSIENT);
        if (result != SQLITE_OK) fail(db_, "bind");
    }

    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

void run(sqlite3* db, const char* sql) {
    // sqlite3_exec runs every statement in the string, which the multi-statement schema relies on.
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, sql);
}

constexpr const char* addRecording = "INSERT INTO replays (sha256, bytes, accepted_at) "
                                     "VALUES ($1, $2, $3) ON CONFLICT (sha256) DO NOTHING";

// There is no ON CONFLICT here: enqueue inserts only after finding no row for the same sha256 in
// the same transaction.
constexpr const char* addSubmission =
    "INSERT INTO submissions (sha256, bytes, named, name, address, state, queued_at) "
    "VALUES ($1, $2, $3, $4, $5, 'queued', $6)";

// A statement whose rows nobody reads, run to its end.
void once(sqlite3* db, const char* sql, std::initializer_list<Value> values) {
    Statement s(db, sql, values);
    while (s.step()) {
    }
}

} // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
        // A failed open usually still yields a handle that holds the reason and must be closed; a
        // null one means no memory for it. The message is copied before the close frees it.
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StoreUnavailable("sqlite: " + file.string() + ": " + why);
    }
    // Waits up to 5000 ms for another connection's lock before the call fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    try {
        run(db_, schema);
        // CREATE TABLE IF NOT EXISTS leaves an existing entries table as it is, so an old layout
        // shows up here as a count of 0 for game_key.
        Statement keyed(db_,
                        "SELECT COUNT(*) FROM pragma_table_info('entries') "
                        "WHERE name = 'game_key'",
                        {});
        if (keyed.step() && keyed.integer(0) == 0)
            throw StoreUnavailable("sqlite: " + file.string() + ": " + StoreQueries::earlierTable);
        // Reads go through a connection of their own: in write-ahead mode they never wait
        // for a writer's commit and its sync.
        if (sqlite3_open_v2(file.c_str(), &reader_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            fail(reader_, "open for reading");
        sqlite3_busy_timeout(reader_, 5000);
    } catch (...) {
        // The destructor does not run when a constructor throws, so both are closed here. reader_
        // may still be null, which sqlite3_close accepts.
        sqlite3_close(reader_);
        sqlite3_close(db_);
        throw;
    }
}

SqliteStore::~SqliteStore() {
    sqlite3_close(reader_);
    sqlite3_close(db_);
}

// The work as one immediate transaction: all of it, or nothing.
template <typename Work> auto SqliteStore::transaction(Work work) {
    // Held from BEGIN to COMMIT, since all threads share db_. The mutex is not recursive: work
    // must use db_ directly and not call another writing method.
    std::lock_guard hold(lock_);
    // IMMEDIATE takes the write lock at the start, so what work reads cannot be changed by another
    // writer before it writes.
    run(db_, "BEGIN IMMEDIATE");
    try {
        auto result = work();
        run(db_, "COMMIT");
        return result;
    } catch (...) {
        // Not run(), because a failing rollback would throw and replace the error that led here.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

Store::Added SqliteStore::add(const Recording& r, const std::vector<Claim>& claims, int64_t now,
                              double cpu) {
    return transaction([&] {
        once(db_, addRecording, {r.sha, &r.bytes, now});
        bool created = false;
        for (const Claim& c : claims) {
            // The proof is kept even when the game was entered by another recording;
            // entriesOfReplay joins through it. Two claims of one game share a proof, so the
            // second insert does nothing.
            once(db_, StoreQueries::addProof, {r.sha, c.game, c.gameKey});
            once(db_, StoreQueries::addEntry,
                 {r.sha, c.gameKey, c.game, c.player, c.players, c.score, c.wave, c.name,
                  c.startTick, now});
            // Must directly follow addEntry: the count is 1 for a new row and 0 when the conflict
            // clause skipped it. One new entry among the claims is enough.
            created = created || sqlite3_changes(db_) == 1;
        }
        // Matches no row, harmlessly, when the recording had no submission.
        once(db_, StoreQueries::entered, {int64_t{created}, cpu, now, r.sha});
        // Read through db_, since reader_ cannot see these rows before the commit.
        return Added{created, entriesIn(db_, r.sha)};
    });
}

std::vector<Entry> SqliteStore::entriesIn(sqlite3* db, const std::string& sha) {
    Statement s(db, StoreQueries::entriesOfReplay, {sha});
    std::vector<Entry> entries;
    while (s.step()) entries.push_back(s.entry());
    return entries;
}

std::optional<std::vector<Entry>> SqliteStore::entriesOf(const std::string& sha) {
    std::lock_guard hold(readLock_);
    // Tells a recording that is not kept (nullopt) from one that is kept but has no entries (an
    // empty vector).
    Statement known(reader_, StoreQueries::known, {sha});
    if (!known.step()) return std::nullopt;
    return entriesIn(reader_, sha);
}

std::vector<Entry> SqliteStore::top(int64_t limit) {
    std::lock_guard hold(readLock_);
    Statement s(reader_, StoreQueries::top, {limit});
    // The rank is the size before the push plus one: the first row gets 0 + 1 = 1.
    std::vector<Entry> entries;
    while (s.step()) entries.push_back(s.entry(static_cast<int64_t>(entries.size()) + 1));
    return entries;
}

std::optional<Entry> SqliteStore::bestOf(const std::string& name) {
    std::lock_guard hold(readLock_);
    Statement s(reader_, StoreQueries::bestOf, {name});
    if (!s.step()) return std::nullopt;
    return s.entry();
}

std::optional<std::vector<uint8_t>> SqliteStore::recording(const std::string& sha) {
    std::lock_guard hold(readLock_);
    Statement s(reader_, StoreQueries::recording, {sha});
    if (!s.step()) return std::nullopt;
    return s.blob(0);
}

// The caller holds the lock of the connection it passes: enqueue gives db_, submission gives
// reader_.
std::optional<SubmissionState> SqliteStore::stateIn(sqlite3* db, const std::string& sha) {
    Statement s(db, StoreQueries::submission, {sha});
    if (!s.step()) return std::nullopt;
    return StoreRules::state(s.text(0), s.integer(1) != 0, s.text(2), s.text(3));
}

std::optional<SubmissionState> SqliteStore::submission(const std::string& sha) {
    std::lock_guard hold(readLock_);
    return stateIn(reader_, sha);
}

Store::Enqueued SqliteStore::enqueue(const Submission& sub, const QueueBounds& bounds,
                                     int64_t now) {
    // Counting and inserting share one transaction, so two senders cannot both take the last
    // place.
    return transaction([&] {
        StoreRules::Line line;
        line.earlier = stateIn(db_, sub.sha);
        Statement counts(db_, StoreQueries::inLine, {sub.address});
        // An aggregate without GROUP BY yields exactly one row, even over an empty table, so the
        // result needs no check.
        counts.step();
        line.all = counts.integer(0);
        line.mine = counts.integer(1);
        Statement spent(db_, StoreQueries::spent, {sub.address, now - StoreRules::minute});
        spent.step();
        line.spent = spent.real(0);
        line.firstEnd = spent.integer(1);
        const Enqueued e = StoreRules::admit(line, bounds, now);
        if (e.outcome == Enqueued::Outcome::inLine)
            once(db_, addSubmission,
                 {sub.sha, &sub.bytes, int64_t{sub.name.has_value()}, sub.name.value_or(""),
                  sub.address, now});
        return e;
    });
}

std::optional<Submission> SqliteStore::claim(int64_t now, int64_t waitedSince, int64_t staleSince,
                                             int64_t forgetBefore) {
    return transaction([&]() -> std::optional<Submission> {
        // Expiry comes before requeue, which leaves queued_at unchanged: a long-waiting job whose
        // verifier died can still be picked in this call instead of being refused first.
        once(db_, StoreQueries::expire, {now, waitedSince});
        once(db_, StoreQueries::requeue, {staleSince});
        once(db_, StoreQueries::forget, {forgetBefore});
        Statement next(db_, StoreQueries::next, {now - StoreRules::minute});
        // An empty line still commits the three housekeeping updates above.
        if (!next.step()) return std::nullopt;
        Submission s{next.text(0), next.blob(1), std::nullopt, next.text(4)};
        // The named flag keeps an empty name apart from no name at all.
        if (next.integer(2) != 0) s.name = next.text(3);
        // Marked in the transaction that picked it, so no other claim can take the same job.
        once(db_, StoreQueries::start, {now, s.sha});
        return s;
    });
}

void SqliteStore::refuse(const std::string& sha, const std::string& reason,
                         const std::string& detail, double cpu, int64_t now) {
    transaction([&] {
        once(db_, StoreQueries::refuse, {reason, detail, cpu, now, sha});
        // transaction() stores the result of work in a variable, so the lambda has to return
        // something.
        return 0;
    });
}
