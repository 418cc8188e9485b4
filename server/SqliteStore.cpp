// SqliteStore.cpp — the table's SQL on SQLite: prepared statements bound by position,
// one immediate transaction per recording.
#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <variant>

#include "server/StoreQueries.h"

namespace {

constexpr const char* schema = R"(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = FULL;
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS replays (
    sha256 TEXT PRIMARY KEY, run TEXT NOT NULL, bytes BLOB NOT NULL,
    accepted_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT, replay TEXT NOT NULL REFERENCES replays (sha256),
    run TEXT NOT NULL, game INTEGER NOT NULL, player INTEGER NOT NULL,
    players INTEGER NOT NULL, score INTEGER NOT NULL, wave INTEGER NOT NULL,
    name TEXT NOT NULL, accepted_at INTEGER NOT NULL, UNIQUE (run, game, player));
CREATE INDEX IF NOT EXISTS entries_by_rank ON entries (score DESC, id);
CREATE INDEX IF NOT EXISTS entries_by_name ON entries (name, score DESC, id);
)";

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw StoreUnavailable("sqlite: " + what + ": " + sqlite3_errmsg(db));
}

using Value = std::variant<int64_t, std::string, const std::vector<uint8_t>*>;

// One prepared statement, finalized when it goes.
class Statement {
public:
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
    std::string text(int column) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
        return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(s_, column))) : "";
    }
    std::vector<uint8_t> blob(int column) const {
        const auto* b = static_cast<const uint8_t*>(sqlite3_column_blob(s_, column));
        return b ? std::vector<uint8_t>(b, b + sqlite3_column_bytes(s_, column))
                 : std::vector<uint8_t>{};
    }
    // The entry in columns 0-7; its rank in column 8, or the given one.
    Entry entry(std::optional<int64_t> rank = std::nullopt) const {
        Entry e;
        e.claim = Claim{integer(0), integer(1), integer(2), integer(3), integer(4), text(5)};
        e.replay = text(6);
        e.acceptedAt = integer(7);
        e.rank = rank ? *rank : integer(8);
        return e;
    }

private:
    void bind(int at, const Value& v) {
        int result = SQLITE_OK;
        if (auto* n = std::get_if<int64_t>(&v)) result = sqlite3_bind_int64(s_, at, *n);
        if (auto* t = std::get_if<std::string>(&v))
            result =
                sqlite3_bind_text(s_, at, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
        if (auto* b = std::get_if<const std::vector<uint8_t>*>(&v))
            result = sqlite3_bind_blob(s_, at, (*b)->data(), static_cast<int>((*b)->size()),
                                       SQLITE_TRANSIENT);
        if (result != SQLITE_OK) fail(db_, "bind");
    }

    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

void run(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, sql);
}

} // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StoreUnavailable("sqlite: " + file.string() + ": " + why);
    }
    sqlite3_busy_timeout(db_, 5000);
    try {
        run(db_, schema);
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SqliteStore::~SqliteStore() { sqlite3_close(db_); }

Store::Added SqliteStore::add(const Recording& r, const std::vector<Claim>& claims, int64_t now) {
    std::lock_guard hold(lock_);
    run(db_, "BEGIN IMMEDIATE");
    try {
        Statement keep(db_, StoreQueries::addRecording, {r.sha, r.run, &r.bytes, now});
        keep.step();
        const bool created = sqlite3_changes(db_) == 1;
        if (created)
            for (const Claim& c : claims) {
                Statement e(
                    db_, StoreQueries::addEntry,
                    {r.sha, r.run, c.game, c.player, c.players, c.score, c.wave, c.name, now});
                e.step();
            }
        run(db_, "COMMIT");
        return Added{created, entriesLocked(r.run)};
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::vector<Entry> SqliteStore::entriesLocked(const std::string& run) {
    Statement s(db_, StoreQueries::entriesOfRun, {run});
    std::vector<Entry> entries;
    while (s.step()) entries.push_back(s.entry());
    return entries;
}

std::optional<std::vector<Entry>> SqliteStore::entriesOf(const std::string& sha) {
    std::lock_guard hold(lock_);
    Statement known(db_, StoreQueries::runOf, {sha});
    if (!known.step()) return std::nullopt;
    return entriesLocked(known.text(0));
}

std::vector<Entry> SqliteStore::top(int64_t limit) {
    std::lock_guard hold(lock_);
    Statement s(db_, StoreQueries::top, {limit});
    std::vector<Entry> entries;
    while (s.step()) entries.push_back(s.entry(static_cast<int64_t>(entries.size()) + 1));
    return entries;
}

std::optional<Entry> SqliteStore::bestOf(const std::string& name) {
    std::lock_guard hold(lock_);
    Statement s(db_, StoreQueries::bestOf, {name});
    if (!s.step()) return std::nullopt;
    return s.entry();
}

std::optional<std::vector<uint8_t>> SqliteStore::recording(const std::string& sha) {
    std::lock_guard hold(lock_);
    Statement s(db_, StoreQueries::recording, {sha});
    if (!s.step()) return std::nullopt;
    return s.blob(0);
}
