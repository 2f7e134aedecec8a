#include "update/rate_limiter.h"

#include <thread>

namespace qor {

namespace {

// An idle line may start with this much at once; more would break the average.
constexpr auto kBurst = std::chrono::milliseconds(100);
// Waits are cut into slices so that a stop is seen at once.
constexpr auto kSlice = std::chrono::milliseconds(50);

} // namespace

bool RateLimiter::take(qint64 bytes, const std::function<bool()>& stopped) {
    if (rate_ <= 0 || bytes <= 0)
        return true;
    Clock::time_point until;
    {
        const std::lock_guard lock(mutex_);
        const Clock::time_point now = Clock::now();
        if (due_ < now - kBurst)
            due_ = now - kBurst;
        due_ += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(bytes) / double(rate_)));
        until = due_;
    }
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= until)
            return true;
        if (stopped && stopped())
            return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(until - now, kSlice));
    }
}

} // namespace qor
