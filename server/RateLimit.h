// RateLimit.h — how often one address may knock: a token bucket per address, kept in
// memory, so that a flood of submissions is answered 429 before it costs a digest or a
// transaction.
//
//   RateLimit rate(perMinute);  if (auto wait = rate.take(address, now)) { 429, *wait s }
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// `perMinute` a minute, as many at once.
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
    std::mutex lock_; // guards buckets_
    std::map<std::string, Bucket> buckets_;
};
