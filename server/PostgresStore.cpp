// PostgresStore.cpp — the table's SQL on PostgreSQL through libpqxx. The recording goes
// in as hex text decoded by the database, which keeps every parameter a plain string.
#include "server/PostgresStore.h"

#include <pqxx/pqxx>

#include "server/StoreQueries.h"

namespace {

// The database side of the score table. Entries hang on replays by sha256, so replays is created
// first and a recording's row must exist before its proofs and entries. UNIQUE (game_key, player)
// lets one game reach the table once per player, even when two different recordings contain it.
// Submissions stand apart without a foreign key, because their bytes wait there before any
// verdict. Every statement says IF NOT EXISTS, so the script can run at each start, but it also
// leaves a table with older columns as it is, which the constructor checks for.
constexpr const char* schema = R"(
CREATE TABLE IF NOT EXISTS replays (
    sha256 TEXT PRIMARY KEY, bytes BYTEA NOT NULL, accepted_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS proofs (
    replay TEXT NOT NULL REFERENCES replays (sha256), game BIGINT NOT NULL,
    game_key TEXT NOT NULL, PRIMARY KEY (replay, game));
CREATE TABLE IF NOT EXISTS entries (
    id BIGSERIAL PRIMARY KEY, replay TEXT NOT NULL REFERENCES replays (sha256),
    game_key TEXT NOT NULL, game BIGINT NOT NULL, player BIGINT NOT NULL,
    players BIGINT NOT NULL, score BIGINT NOT NULL, wave BIGINT NOT NULL,
    name TEXT NOT NULL, start_tick BIGINT NOT NULL, accepted_at BIGINT NOT NULL,
    UNIQUE (game_key, player));
CREATE INDEX IF NOT EXISTS entries_by_rank ON entries (score DESC, id);
CREATE INDEX IF NOT EXISTS entries_by_name ON entries (name, score DESC, id);
CREATE TABLE IF NOT EXISTS submissions (
    id BIGSERIAL PRIMARY KEY, sha256 TEXT NOT NULL UNIQUE, bytes BYTEA NOT NULL,
    named BIGINT NOT NULL, name TEXT NOT NULL, address TEXT NOT NULL, state TEXT NOT NULL,
    created BIGINT NOT NULL DEFAULT 0, refusal TEXT NOT NULL DEFAULT '',
    detail TEXT NOT NULL DEFAULT '', cpu DOUBLE PRECISION NOT NULL DEFAULT 0,
    queued_at BIGINT NOT NULL, started_at BIGINT, finished_at BIGINT);
CREATE INDEX IF NOT EXISTS submissions_by_state ON submissions (state, id);
CREATE INDEX IF NOT EXISTS submissions_by_address ON submissions (address, finished_at);
)";

// Every enqueue takes this lock for its transaction, so that two servers counting the
// line at once cannot both take its last place.
constexpr const char* lineLock = "SELECT pg_advisory_xact_lock(7162025)";

// Idle connections kept for the next operation; more may be open while busy.
constexpr size_t poolSize = 8;

// Two lowercase digits for each byte, high half first: 0xAF becomes "af". This is the form that
// decode($2, 'hex') reads, and an empty vector gives an empty string.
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

// Reads columns by position, so the SELECT lists in StoreQueries must keep this order: the eight
// fields of Claim, then the replay and the time of acceptance. Columns 5 and 6 are both text, name
// and then game key, so swapping them would still compile and run.
Entry entryOf(const pqxx::row& r, std::optional<int64_t> rank = std::nullopt) {
    Entry e;
    e.claim = Claim{r[0].as<int64_t>(),     r[1].as<int64_t>(), r[2].as<int64_t>(),
                    r[3].as<int64_t>(),     r[4].as<int64_t>(), r[5].as<std::string>(),
                    r[6].as<std::string>(), r[7].as<int64_t>()};
    e.replay = r[8].as<std::string>();
    e.acceptedAt = r[9].as<int64_t>();
    // With a rank passed in, column 10 is not read, so a query whose rows are numbered by the
    // caller need not select it.
    e.rank = rank ? *rank : r[10].as<int64_t>();
    return e;
}

std::vector<Entry> entriesOfReplay(pqxx::transaction_base& t, const std::string& sha) {
    std::vector<Entry> entries;
    for (const pqxx::row& r : t.exec_params(StoreQueries::entriesOfReplay, sha))
        entries.push_back(entryOf(r));
    return entries;
}

// Runs in the caller's transaction, so enqueue() sees the state under its lock while submission()
// just reads it. Nothing means there is no row for this sha.
std::optional<SubmissionState> stateOf(pqxx::transaction_base& t, const std::string& sha) {
    const pqxx::result r = t.exec_params(StoreQueries::submission, sha);
    if (r.empty()) return std::nullopt;
    return StoreRules::state(r[0][0].as<std::string>(), r[0][1].as<int64_t>() != 0,
                             r[0][2].as<std::string>(), r[0][3].as<std::string>());
}

std::vector<uint8_t> bytesOf(const pqxx::field& f) {
    const pqxx::binarystring b(f);
    return std::vector<uint8_t>(b.data(), b.data() + b.size());
}

// The connection broke, or the server is shutting down (class 57: operator
// intervention) and will close it.
bool connectionLost(const pqxx::failure& e) {
    // Only these failures earn a retry. A constraint violation or a bad statement would fail again
    // on a new connection.
    if (dynamic_cast<const pqxx::broken_connection*>(&e) != nullptr) return true;
    const auto* sql = dynamic_cast<const pqxx::sql_error*>(&e);
    // rfind with position 0 is a prefix test: 57P01 matches, while 57014, a cancelled query, does
    // not.
    return sql != nullptr && sql->sqlstate().rfind("57P", 0) == 0;
}

} // namespace

PostgresStore::~PostgresStore() = default;

// Hands over ownership: while borrowed, a connection is in no shared list, so no other thread can
// use it. The lock is released before a new connection is opened, so a slow connect does not hold
// up the other threads.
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

// Beyond poolSize the connection is not kept; it closes when the parameter is destroyed, after the
// lock is released. Only connections whose work succeeded come back here.
void PostgresStore::giveBack(std::unique_ptr<pqxx::connection> c) {
    std::lock_guard hold(lock_);
    if (idle_.size() < poolSize) idle_.push_back(std::move(c));
}

// Runs the work on a pooled connection. A connection found broken is dropped and the
// work runs once more on a fresh one: every operation is one transaction, and adding a
// recording again is harmless, so a retry never doubles anything.
template <typename Work> auto PostgresStore::withConnection(Work work) {
    // Attempt 0 may be repeated, attempt 1 may not. If the work throws, unwinding destroys the
    // connection instead of returning it to the pool. Emptying the pool before the second attempt
    // matters: borrow() would otherwise probably hand out another connection that died in the same
    // restart. Callers see a database failure only as StoreUnavailable.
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
        // The CREATE statements skip an entries table that already exists, so its columns are
        // checked here. A count of 0 for game_key means an earlier layout, and the throw leaves
        // the transaction uncommitted, which rolls back what was created above.
        const pqxx::row keyed =
            t.exec1("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                    "current_schema() AND table_name = 'entries' AND column_name = 'game_key'");
        if (keyed[0].as<int64_t>() == 0)
            throw StoreUnavailable(std::string("postgresql: ") + StoreQueries::earlierTable);
        t.commit();
        // withConnection stores the result of the work in a variable, so the work has to return
        // something even when nobody needs it.
        return 0;
    });
}

// Replay, proofs, entries and the closing of the submission are one transaction, so a reader never
// sees a recording with half of its games. ON CONFLICT DO NOTHING lets the same recording be added
// again.
Store::Added PostgresStore::add(const Recording& rec, const std::vector<Claim>& claims, int64_t now,
                                double cpu) {
    return withConnection([&](pqxx::connection& c) {
        pqxx::work t(c);
        // The bytes go in as hex text that the database decodes.
        t.exec_params("INSERT INTO replays (sha256, bytes, accepted_at) "
                      "VALUES ($1, decode($2, 'hex'), $3) ON CONFLICT (sha256) DO NOTHING",
                      rec.sha, hex(rec.bytes), now);
        bool created = false;
        for (const Claim& claim : claims) {
            // Runs once per claim, so a game with two players sends the same replay and game
            // twice; the query has to put up with the repeat.
            t.exec_params(StoreQueries::addProof, rec.sha, claim.game, claim.gameKey);
            const pqxx::result added = t.exec_params(
                StoreQueries::addEntry, rec.sha, claim.gameKey, claim.game, claim.player,
                claim.players, claim.score, claim.wave, claim.name, claim.startTick, now);
            // One new row is enough: if three claims are sent and two are already in the table,
            // the recording still counts as created.
            created = created || added.affected_rows() == 1;
        }
        t.exec_params(StoreQueries::entered, int64_t{created}, cpu, now, rec.sha);
        // Read before the commit but in the same transaction, so the rows just inserted are
        // included.
        Added result{created, entriesOfReplay(t, rec.sha)};
        t.commit();
        return result;
    });
}

// Keeps two cases apart: nothing for a recording that is not known, an empty list for a known one
// that holds no entries of its own.
std::optional<std::vector<Entry>> PostgresStore::entriesOf(const std::string& sha) {
    return withConnection([&](pqxx::connection& c) -> std::optional<std::vector<Entry>> {
        pqxx::read_transaction t(c);
        if (t.exec_params(StoreQueries::known, sha).empty()) return std::nullopt;
        return entriesOfReplay(t, sha);
    });
}

std::vector<Entry> PostgresStore::top(int64_t limit) {
    return withConnection([&](pqxx::connection& c) {
        pqxx::read_transaction t(c);
        std::vector<Entry> entries;
        // The rank is the position in the result: the first row finds an empty list and gets 1.
        // This holds only while the query returns rows best first.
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
        return bytesOf(r[0][0]);
    });
}

std::optional<SubmissionState> PostgresStore::submission(const std::string& sha) {
    return withConnection([&](pqxx::connection& c) {
        pqxx::read_transaction t(c);
        return stateOf(t, sha);
    });
}

// The counts, the decision and the insert must stay under one lock. Without it, two servers could
// both count one free place and both insert. The lock belongs to the transaction and goes away at
// commit or rollback, so no path has to release it.
Store::Enqueued PostgresStore::enqueue(const Submission& sub, const QueueBounds& bounds,
                                       int64_t now) {
    return withConnection([&](pqxx::connection& c) {
        pqxx::work t(c);
        t.exec(lineLock);
        StoreRules::Line line;
        // sha256 is UNIQUE in submissions and the insert below has no ON CONFLICT, so the rules
        // must learn of an earlier row before they admit this one.
        line.earlier = stateOf(t, sub.sha);
        const pqxx::row counts = t.exec_params1(StoreQueries::inLine, sub.address);
        line.all = counts[0].as<int64_t>();
        line.mine = counts[1].as<int64_t>();
        const pqxx::row spent =
            t.exec_params1(StoreQueries::spent, sub.address, now - StoreRules::minute);
        line.spent = spent[0].as<double>();
        line.firstEnd = spent[1].as<int64_t>();
        const Enqueued e = StoreRules::admit(line, bounds, now);
        // For the other outcomes nothing is written, and the commit merely ends the transaction
        // and frees the lock. Whether a name was sent is stored apart from the name, since the
        // column cannot be NULL.
        if (e.outcome == Enqueued::Outcome::inLine)
            t.exec_params("INSERT INTO submissions (sha256, bytes, named, name, address, state, "
                          "queued_at) VALUES ($1, decode($2, 'hex'), $3, $4, $5, 'queued', $6)",
                          sub.sha, hex(sub.bytes), int64_t{sub.name.has_value()},
                          sub.name.value_or(""), sub.address, now);
        t.commit();
        return e;
    });
}

// Housekeeping comes first, in the same transaction, so that the choice of the next row already
// sees what was expired, requeued or forgotten. The row stays locked from its selection to the
// commit, and by then it is marked as started, so two verifiers cannot take the same one.
std::optional<Submission> PostgresStore::claim(int64_t now, int64_t waitedSince, int64_t staleSince,
                                               int64_t forgetBefore) {
    return withConnection([&](pqxx::connection& c) -> std::optional<Submission> {
        pqxx::work t(c);
        t.exec_params(StoreQueries::expire, now, waitedSince);
        t.exec_params(StoreQueries::requeue, staleSince);
        t.exec_params(StoreQueries::forget, forgetBefore);
        // Another server's verifier may hold a row: it is passed over, not waited for.
        const pqxx::result r = t.exec_params(StoreQueries::nextLocked, now - StoreRules::minute);
        if (r.empty()) {
            // Commit even with nothing to hand out, or the housekeeping above would be rolled
            // back.
            t.commit();
            return std::nullopt;
        }
        Submission s{r[0][0].as<std::string>(), bytesOf(r[0][1]), std::nullopt,
                     r[0][4].as<std::string>()};
        // The named flag decides, not the text: without it the name stays absent instead of
        // becoming an empty string.
        if (r[0][2].as<int64_t>() != 0) s.name = r[0][3].as<std::string>();
        t.exec_params(StoreQueries::start, now, s.sha);
        t.commit();
        return s;
    });
}

void PostgresStore::refuse(const std::string& sha, const std::string& reason,
                           const std::string& detail, double cpu, int64_t now) {
    withConnection([&](pqxx::connection& c) {
        pqxx::work t(c);
        t.exec_params(StoreQueries::refuse, reason, detail, cpu, now, sha);
        t.commit();
        return 0;
    });
}
