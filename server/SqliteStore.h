// SqliteStore.h — the table in one SQLite file (write-ahead log, every commit synced),
// for a server on one machine. One connection, one operation at a time.
#pragma once

#include <filesystem>
#include <mutex>

#include "server/Store.h"

struct sqlite3;

class SqliteStore : public Store {
public:
    explicit SqliteStore(const std::filesystem::path& file);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    Added add(const Recording& recording, const std::vector<Claim>& claims, int64_t now) override;
    std::optional<std::vector<Entry>> entriesOf(const std::string& sha) override;
    std::vector<Entry> top(int64_t limit) override;
    std::optional<Entry> bestOf(const std::string& name) override;
    std::optional<std::vector<uint8_t>> recording(const std::string& sha) override;

private:
    std::vector<Entry> entriesLocked(const std::string& run);

    std::mutex lock_;
    sqlite3* db_ = nullptr;
};
