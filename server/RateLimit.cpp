// RateLimit.cpp — the per-address buckets.
#include "server/RateLimit.h"

#include <algorithm>
#include <cmath>

std::optional<int64_t> RateLimit::take(const std::string& address, Clock::time_point now) {
    std::lock_guard hold(lock_);
    // Full buckets say nothing a new one would not: forget them, so the map stays small.
    if (buckets_.size() > 10000)
        std::erase_if(buckets_, [&](const auto& b) {
            return b.second.tokens + std::chrono::duration<double>(now - b.second.at).count() *
                                         perMinute_ / 60.0 >=
                   perMinute_;
        });
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{perMinute_, now});
    Bucket& b = it->second;
    const double seconds = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(perMinute_, b.tokens + seconds * perMinute_ / 60.0);
    b.at = now;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return std::nullopt;
    }
    return static_cast<int64_t>(std::ceil((1.0 - b.tokens) * 60.0 / perMinute_));
}
