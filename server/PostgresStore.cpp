// PostgresStore.cpp — the table's SQL on PostgreSQL through libpqxx. The recording goes
// in as hex text decoded by the database, which keeps every parameter a plain string.
#include "server/PostgresStore.h"

#include <pqxx/pqxx>

#include "server/StoreQueries.h"

namespace {

constexpr const char* schema = R"(
CREATE TABLE IF NOT EXISTS replays (
    sha256 TEXT PRIMARY KEY, run TEXT NOT NULL, bytes BYTEA NOT NULL,
    accepted_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS entries (
    id BIGSERIAL PRIMARY KEY, replay TEXT NOT NULL REFERENCES replays (sha256),
    run TEXT NOT NULL, game BIGINT NOT NULL, player BIGINT NOT NULL,
    players BIGINT NOT NULL, score BIGINT NOT NULL, wave BIGINT NOT NULL,
    name TEXT NOT NULL, accepted_at BIGINT NOT NULL, UNIQUE (run, game, player));
CREATE INDEX IF NOT EXISTS entries_by_rank ON entries (score DESC, id);
CREATE INDEX IF NOT EXISTS entries_by_name ON entries (name, score DESC, id);
)";

// Idle connections kept for the next operation; more may be open while busy.
constexpr size_t poolSize = 8;

std::string hex(const std::vector<uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

Entry entryOf(const pqxx::row& r, std::optional<int64_t> rank = std::nullopt) {
    Entry e;
    e.claim = Claim{r[0].as<int64_t>(), r[1].as<int64_t>(), r[2].as<int64_t>(),
                    r[3].as<int64_t>(), r[4].as<int64_t>(), r[5].as<std::string>()};
    e.replay = r[6].as<std::string>();
    e.acceptedAt = r[7].as<int64_t>();
    e.rank = rank ? *rank : r[8].as<int64_t>();
    return e;
}

std::vector<Entry> entriesOfRun(pqxx::transaction_base& t, const std::string& run) {
    std::vector<Entry> entries;
    for (const pqxx::row& r : t.exec_params(StoreQueries::entriesOfRun, run))
        entries.push_back(entryOf(r));
    return entries;
}

// The connection broke, or the server is shutting down (class 57: operator
// intervention) and will close it.
bool connectionLost(const pqxx::failure& e) {
    if (dynamic_cast<const pqxx::broken_connection*>(&e) != nullptr) return true;
    const auto* sql = dynamic_cast<const pqxx::sql_error*>(&e);
    return sql != nullptr && sql->sqlstate().rfind("57P", 0) == 0;
}

} // namespace

PostgresStore::~PostgresStore() = default;

std::unique_ptr<pqxx::connection> PostgresStore::borrow() {
    {
        std::lock_guard hold(lock_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
    }
    return std::make_unique<pqxx::connection>(address_);
}

void PostgresStore::dropIdle() {
    std::lock_guard hold(lock_);
    idle_.clear();
}

void PostgresStore::giveBack(std::unique_ptr<pqxx::connection> c) {
    std::lock_guard hold(lock_);
    if (idle_.size() < poolSize) idle_.push_back(std::move(c));
}

// Runs the work on a pooled connection. A connection found broken is dropped and the
// work runs once more on a fresh one: every operation is one transaction, and adding a
// recording again is harmless, so a retry never doubles anything.
template <typename Work> auto PostgresStore::withConnection(Work work) {
    for (int attempt = 0;; ++attempt) {
        try {
            std::unique_ptr<pqxx::connection> c = borrow();
            auto result = work(*c);
            giveBack(std::move(c));
            return result;
        } catch (const pqxx::failure& e) {
            if (attempt == 1 || !connectionLost(e))
                throw StoreUnavailable(std::string("postgresql: ") + e.what());
            dropIdle(); // the others went down with it
        }
    }
}

PostgresStore::PostgresStore(std::string address) : address_(std::move(address)) {
    // Several servers may start at once: the schema is made under a lock of its own.
    withConnection([](pqxx::connection& c) {
        pqxx::work t(c);
        t.exec("SELECT pg_advisory_xact_lock(7162024)");
        t.exec(schema);
        t.commit();
        return 0;
    });
}

Store::Added PostgresStore::add(const Recording& rec, const std::vector<Claim>& claims,
                                int64_t now) {
    return withConnection([&](pqxx::connection& c) {
        pqxx::work t(c);
        // The bytes go in as hex text that the database decodes.
        const pqxx::result kept =
            t.exec_params("INSERT INTO replays (sha256, run, bytes, accepted_at) "
                          "VALUES ($1, $2, decode($3, 'hex'), $4) ON CONFLICT (sha256) DO NOTHING "
                          "RETURNING sha256",
                          rec.sha, rec.run, hex(rec.bytes), now);
        const bool created = !kept.empty();
        if (created)
            for (const Claim& c : claims)
                t.exec_params(StoreQueries::addEntry, rec.sha, rec.run, c.game, c.player, c.players,
                              c.score, c.wave, c.name, now);
        Added added{created, entriesOfRun(t, rec.run)};
        t.commit();
        return added;
    });
}

std::optional<std::vector<Entry>> PostgresStore::entriesOf(const std::string& sha) {
    return withConnection([&](pqxx::connection& c) -> std::optional<std::vector<Entry>> {
        pqxx::read_transaction t(c);
        const pqxx::result run = t.exec_params(StoreQueries::runOf, sha);
        if (run.empty()) return std::nullopt;
        return entriesOfRun(t, run[0][0].as<std::string>());
    });
}

std::vector<Entry> PostgresStore::top(int64_t limit) {
    return withConnection([&](pqxx::connection& c) {
        pqxx::read_transaction t(c);
        std::vector<Entry> entries;
        for (const pqxx::row& r : t.exec_params(StoreQueries::top, limit))
            entries.push_back(entryOf(r, static_cast<int64_t>(entries.size()) + 1));
        return entries;
    });
}

std::optional<Entry> PostgresStore::bestOf(const std::string& name) {
    return withConnection([&](pqxx::connection& c) -> std::optional<Entry> {
        pqxx::read_transaction t(c);
        const pqxx::result r = t.exec_params(StoreQueries::bestOf, name);
        if (r.empty()) return std::nullopt;
        return entryOf(r[0]);
    });
}

std::optional<std::vector<uint8_t>> PostgresStore::recording(const std::string& sha) {
    return withConnection([&](pqxx::connection& c) -> std::optional<std::vector<uint8_t>> {
        pqxx::read_transaction t(c);
        const pqxx::result r = t.exec_params(StoreQueries::recording, sha);
        if (r.empty()) return std::nullopt;
        const pqxx::binarystring b(r[0][0]);
        return std::vector<uint8_t>(b.data(), b.data() + b.size());
    });
}
