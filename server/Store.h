// Store.h — where the world table lives: the accepted recordings and the entries their
// replays proved, behind one interface with two keepers (SQLite in one file, PostgreSQL
// for servers that share one database).
//
//   std::unique_ptr<Store> store = openStore("sqlite", dataDirectory);
//   Store::Added a = store->add({sha, run, bytes}, claims, time(nullptr)); // once per recording
//   for (const Entry& e : store->top(100)) ...
//
// Every call is one transaction and may come from any thread. A keeper whose database
// cannot be reached throws StoreUnavailable; the caller answers "try again later".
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
    std::string name; // UTF-8, at most 19 characters
    bool operator==(const Claim&) const = default;
};

// A claim in the table.
struct Entry {
    Claim claim;
    std::string replay;     // SHA-256 of the first recording that proved it
    int64_t acceptedAt = 0; // Unix seconds
    int64_t rank = 0;       // 1 for the best; equal scores rank by who came first
};

// A submitted file. The run is the one played session it records (its start and its
// first clock reading): a client may send a longer recording of the same run after its
// next game, and each game of a run is entered only once.
struct Recording {
    std::string sha; // SHA-256 of the bytes, lower-case hex
    std::string run;
    std::vector<uint8_t> bytes;
};

struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Store {
public:
    struct Added {
        bool created = false; // false: the recording was there already
        std::vector<Entry> entries;
    };

    virtual ~Store() = default;

    // Keeps the recording and those of its claims that its run has not entered yet, unless
    // a recording of that hash is kept already; either way the entries of its run come
    // back with their ranks.
    virtual Added add(const Recording& recording, const std::vector<Claim>& claims,
                      int64_t now) = 0;
    // The entries of the recording's run with their ranks; nothing when it is not kept.
    virtual std::optional<std::vector<Entry>> entriesOf(const std::string& sha) = 0;
    // The best `limit` entries, best first.
    virtual std::vector<Entry> top(int64_t limit) = 0;
    // The best entry under this name, with its rank.
    virtual std::optional<Entry> bestOf(const std::string& name) = 0;
    virtual std::optional<std::vector<uint8_t>> recording(const std::string& sha) = 0;
};

// "sqlite" (the file scores.sqlite in the data directory) or a PostgreSQL address
// ("postgresql://..." or "postgres://..."); throws std::invalid_argument for anything else.
std::unique_ptr<Store> openStore(const std::string& database,
                                 const std::filesystem::path& dataDirectory);
