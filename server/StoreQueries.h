// StoreQueries.h — the SQL both keepers of the table run, word for word. Parameters are
// numbered ($1, $2, ...) in the order they first appear, which SQLite and PostgreSQL
// both bind by position; only the tables' column types differ (each keeper's schema).
#pragma once

namespace StoreQueries {

// The columns of an entry, in Entry's order, then its rank.
#define KT_ENTRY_COLUMNS                                                                           \
    "e.game, e.player, e.players, e.score, e.wave, e.name, e.replay, e.accepted_at, "              \
    "(SELECT COUNT(*) FROM entries b WHERE b.score > e.score OR "                                  \
    "(b.score = e.score AND b.id < e.id)) + 1 "

inline constexpr const char* entriesOfRun =
    "SELECT " KT_ENTRY_COLUMNS "FROM entries e WHERE e.run = $1 ORDER BY e.game, e.player";

inline constexpr const char* bestOf = "SELECT " KT_ENTRY_COLUMNS "FROM entries e WHERE e.name = $1 "
                                      "ORDER BY e.score DESC, e.id LIMIT 1";

// The rank of a row of the top list is its place in it.
inline constexpr const char* top =
    "SELECT e.game, e.player, e.players, e.score, e.wave, e.name, e.replay, e.accepted_at "
    "FROM entries e ORDER BY e.score DESC, e.id LIMIT $1";

// A game of a run that is entered already is left as it is.
inline constexpr const char* addEntry =
    "INSERT INTO entries (replay, run, game, player, players, score, wave, name, accepted_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (run, game, player) DO NOTHING";

inline constexpr const char* addRecording =
    "INSERT INTO replays (sha256, run, bytes, accepted_at) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (sha256) DO NOTHING";

inline constexpr const char* runOf = "SELECT run FROM replays WHERE sha256 = $1";

inline constexpr const char* recording = "SELECT bytes FROM replays WHERE sha256 = $1";

#undef KT_ENTRY_COLUMNS

} // namespace StoreQueries
