// Store.cpp — choosing the keeper of the table from the --db option, and what both
// keepers decide alike.
#include "server/Store.h"

#include <algorithm>

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

// Chooses the keeper from the option's text, then holds the rules that need no database: a keeper
// gathers a Line from its own queries, and admit decides from those numbers alone.
std::unique_ptr<Store> openStore(const std::string& database,
                                 const std::filesystem::path& dataDirectory) {
    if (database == "sqlite") return std::make_unique<SqliteStore>(dataDirectory / "scores.sqlite");
    // rfind from position 0 matches only at the start, so this is a prefix test.
    if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0)
        return std::make_unique<PostgresStore>(database);
    throw std::invalid_argument("--db takes sqlite or a postgresql:// address, not " + database);
}

namespace StoreRules {

SubmissionState state(const std::string& stage, bool created, std::string refusal,
                      std::string detail) {
    // Stage defaults to queued, which is also what an unrecognised text yields.
    SubmissionState s;
    if (stage == "verifying") s.stage = SubmissionState::Stage::verifying;
    if (stage == "entered") s.stage = SubmissionState::Stage::entered;
    if (stage == "refused") s.stage = SubmissionState::Stage::refused;
    s.created = created;
    s.refusal = std::move(refusal);
    s.detail = std::move(detail);
    return s;
}

Store::Enqueued admit(const Line& line, const QueueBounds& bounds, int64_t now) {
    using Outcome = Store::Enqueued::Outcome;
    // Checked first, so resending the same bytes reports their state even when the line is full.
    if (line.earlier) return {Outcome::known, *line.earlier, 0};
    if (line.all >= bounds.inLine || line.mine >= bounds.perAddress) return {Outcome::busy, {}, 0};
    // With firstEnd 1000 and now 1045 the wait is 1000 + 60 - 1045 = 15 seconds; at 1060 it would
    // be 0, raised to 1.
    if (line.spent >= bounds.cpuPerMinute)
        return {Outcome::spent, {}, std::max<int64_t>(1, line.firstEnd + minute - now)};
    return {Outcome::inLine, {}, 0};
}

} // namespace StoreRules
