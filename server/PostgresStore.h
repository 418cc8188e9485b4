// PostgresStore.h — the table in a PostgreSQL database that any number of servers
// share. Each operation borrows a connection from a small pool; a connection that broke
// (the database restarted) is dropped and the operation tried once more on a new one.
// The line of submissions is a table too: the verifiers of every server take from it
// (FOR UPDATE SKIP LOCKED), so a submission sent to one may be verified by another.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <pqxx/connection>

#include "server/Store.h"

class PostgresStore : public Store {
public:
    // A libpq address ("postgresql://user@/db?host=/run/dir" or key=value pairs).
    explicit PostgresStore(std::string address);
    ~PostgresStore() override;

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
    template <typename Work> auto withConnection(Work work);
    std::unique_ptr<pqxx::connection> borrow();
    void giveBack(std::unique_ptr<pqxx::connection> c);
    void dropIdle();

    std::string address_;
    std::mutex lock_; // guards idle_
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
};
