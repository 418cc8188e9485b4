// StoreQueries.h — the SQL both keepers of the table run, word for word. Parameters are
// numbered ($1, $2, ...) in the order they first appear, which SQLite and PostgreSQL
// both bind by position; only the tables' column types differ (each keeper's schema).
#pragma once

namespace StoreQueries {

// The columns of an entry, in Entry's order, then its rank.
#define KT_ENTRY_COLUMNS                                                                           \
    "e.game, e.player, e.players, e.score, e.wave, e.name, e.game_key, e.start_tick, e.replay, "   \
    "e.accepted_at, "                                                                              \
    "(SELECT COUNT(*) FROM entries b WHERE b.score > e.score OR "                                  \
    "(b.score = e.score AND b.id < e.id)) + 1 "

// The entries of the games a recording proved, in the recording's order.
inline constexpr const char* entriesOfReplay =
    "SELECT " KT_ENTRY_COLUMNS "FROM proofs p JOIN entries e ON e.game_key = p.game_key "
    "WHERE p.replay = $1 ORDER BY p.game, e.player";

inline constexpr const char* bestOf = "SELECT " KT_ENTRY_COLUMNS "FROM entries e WHERE e.name = $1 "
                                      "ORDER BY e.score DESC, e.id LIMIT 1";

// The rank of a row of the top list is its place in it.
inline constexpr const char* top =
    "SELECT e.game, e.player, e.players, e.score, e.wave, e.name, e.game_key, e.start_tick, "
    "e.replay, e.accepted_at FROM entries e ORDER BY e.score DESC, e.id LIMIT $1";

#undef KT_ENTRY_COLUMNS

// A game that is entered already is left as it is, whoever proves it again.
inline constexpr const char* addEntry =
    "INSERT INTO entries (replay, game_key, game, player, players, score, wave, name, "
    "start_tick, accepted_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
    "ON CONFLICT (game_key, player) DO NOTHING";

inline constexpr const char* addProof = "INSERT INTO proofs (replay, game, game_key) "
                                        "VALUES ($1, $2, $3) ON CONFLICT DO NOTHING";

inline constexpr const char* known = "SELECT 1 FROM replays WHERE sha256 = $1";

inline constexpr const char* recording = "SELECT bytes FROM replays WHERE sha256 = $1";

// What a keeper says of a table made by the first server, which entered a run's games
// under the run: their game keys cannot be known without the games' replays.
inline constexpr const char* earlierTable =
    "the table was made by an earlier server, which kept games by run; move it aside and "
    "start with a new one";

// The line of submissions.
inline constexpr const char* submission =
    "SELECT state, created, refusal, detail FROM submissions WHERE sha256 = $1";

inline constexpr const char* inLine =
    "SELECT COUNT(*), COALESCE(SUM(CASE WHEN address = $1 THEN 1 ELSE 0 END), 0) "
    "FROM submissions WHERE state IN ('queued', 'verifying')";

// The verifier seconds an address used since a time, and when the first of them ended.
inline constexpr const char* spent =
    "SELECT COALESCE(SUM(cpu), 0), COALESCE(MIN(finished_at), 0) FROM submissions "
    "WHERE address = $1 AND finished_at >= $2";

inline constexpr const char* expire =
    "UPDATE submissions SET state = 'refused', refusal = 'busy', "
    "detail = 'it waited too long for a verifier', finished_at = $1 "
    "WHERE state = 'queued' AND queued_at < $2";

inline constexpr const char* requeue =
    "UPDATE submissions SET state = 'queued' WHERE state = 'verifying' AND started_at < $1";

inline constexpr const char* forget =
    "DELETE FROM submissions WHERE state IN ('entered', 'refused') AND finished_at < $1";

// The next to verify (PostgreSQL adds FOR UPDATE SKIP LOCKED): see Store::claim.
#define KT_NEXT_SUBMISSION                                                                         \
    "SELECT s.sha256, s.bytes, s.named, s.name, s.address FROM submissions s "                     \
    "WHERE s.state = 'queued' ORDER BY "                                                           \
    "(SELECT COUNT(*) FROM submissions b WHERE b.address = s.address AND b.state = 'verifying'), " \
    "(SELECT COALESCE(SUM(c.cpu), 0) FROM submissions c WHERE c.address = s.address AND "          \
    "c.finished_at >= $1), s.id LIMIT 1"
inline constexpr const char* next = KT_NEXT_SUBMISSION;
inline constexpr const char* nextLocked = KT_NEXT_SUBMISSION " FOR UPDATE OF s SKIP LOCKED";
#undef KT_NEXT_SUBMISSION

inline constexpr const char* start =
    "UPDATE submissions SET state = 'verifying', started_at = $1 WHERE sha256 = $2";

inline constexpr const char* refuse =
    "UPDATE submissions SET state = 'refused', refusal = $1, detail = $2, cpu = $3, "
    "finished_at = $4 WHERE sha256 = $5";

inline constexpr const char* entered =
    "UPDATE submissions SET state = 'entered', created = $1, cpu = $2, finished_at = $3 "
    "WHERE sha256 = $4";

} // namespace StoreQueries
