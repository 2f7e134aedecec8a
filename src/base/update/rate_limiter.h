// The bandwidth limit of one download: a token bucket shared by all its connections. Each
// connection takes the bytes it hands on and waits when it is ahead of the rate, so that the
// average over any few seconds stays at the limit however many connections share it.
#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <mutex>

namespace qor {

class RateLimiter {
public:
    // Bytes per second; 0: no limit.
    explicit RateLimiter(qint64 bytesPerSecond = 0) : rate_(bytesPerSecond) {}

    bool limited() const { return rate_ > 0; }
    // Waits until `bytes` more may pass; returns early (false) once `stopped` says so.
    bool take(qint64 bytes, const std::function<bool()>& stopped = {});

private:
    using Clock = std::chrono::steady_clock;
    const qint64 rate_;
    std::mutex mutex_;
    Clock::time_point due_{}; // when the bytes granted so far have been earned
};

} // namespace qor
