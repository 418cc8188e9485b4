// SqliteStore.h — the table in one SQLite file (write-ahead log, every commit synced),
// for a server on one machine. One connection writes, one operation at a time, and
// another reads, so that reads never wait for a commit; the line of submissions is a
// table in it too, which the server's own verifiers take from.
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

    Added add(const Recording& recording, const std::vector<Claim>& claims, int64_t now,
              double cpu) override;
    std::optional<std::vector<Entry>> entriesOf(const std::string& sha) override;
    std::vector<Entry> top(int64_t limit) override;
    std::optional<Entry> bestOf(const std::string& name) override;
    std::optional<std::vector<uint8_t>> recording(const std::string& sha) override;
    Enqueued enqueue(const Submission& s, const QueueBounds& bounds, int64_t now) override;
    std::optional<SubmissionState> submission(const std::string& sha) override;
    std::optional<Submission> claim(int64_t now, int64_t waitedSince, int64_t staleSince,
                                    int64_t forgetBefore) override;
    void refuse(const std::string& sha, const std::string& reason, const std::string& detail,
                double cpu, int64_t now) override;

private:
    template <typename Work> auto transaction(Work work);
    static std::vector<Entry> entriesIn(sqlite3* db, const std::string& sha);
    static std::optional<SubmissionState> stateIn(sqlite3* db, const std::string& sha);

    std::mutex lock_; // guards db_, which writes
    sqlite3* db_ = nullptr;
    std::mutex readLock_; // guards reader_
    sqlite3* reader_ = nullptr;
};
