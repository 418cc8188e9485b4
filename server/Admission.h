// Admission.h — the door to the verifiers and the rate at which one address may knock.
//
//   Admission door(workers, waiting);
//   if (auto ticket = door.enter()) { ...verify...; } else { 503 }   // ticket leaves on scope exit
//   RateLimit rate(perMinute);  if (auto wait = rate.take(address, now)) { 429, *wait s }
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// At most `running` verifications at once and `waiting` more in line; who finds the
// line full is turned away at once and nothing of theirs is kept.
class Admission {
public:
    class Ticket {
    public:
        explicit Ticket(Admission& a) : a_(&a) {}
        Ticket(Ticket&& o) noexcept : a_(o.a_) { o.a_ = nullptr; }
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket() {
            if (a_) a_->leave();
        }

    private:
        Admission* a_;
    };

    Admission(int64_t running, int64_t waiting) : running_(running), waiting_(waiting) {}
    // Waits for a verifier when one is busy; nothing when the line is full.
    std::optional<Ticket> enter();

private:
    void leave();

    const int64_t running_;
    const int64_t waiting_;
    std::mutex lock_;
    std::condition_variable free_;
    int64_t inside_ = 0; // running and waiting
    int64_t busy_ = 0;   // running
};

// A token bucket per address: `perMinute` submissions a minute, as many at once.
class RateLimit {
public:
    using Clock = std::chrono::steady_clock;
    explicit RateLimit(double perMinute) : perMinute_(perMinute) {}
    // Nothing when the address may go on; else the seconds until it may.
    std::optional<int64_t> take(const std::string& address, Clock::time_point now);

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point at;
    };
    const double perMinute_;
    std::mutex lock_;
    std::map<std::string, Bucket> buckets_;
};
