/*
 * Reads a steady millisecond clock cut to 32 bits and keeps the SMS button's one-minute countdown
 * against it.
 */
#include "account/tick_count.h"

#include "common/texts.h"

#include <QString>

#include <chrono>

namespace qor {

quint32 systemTickCount() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<quint32>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

QString SmsCountdown::start(quint32 now) {
    // Unsigned addition wraps: now 4294960000 gives end 52704, which passed() still orders after
    // now.
    end_ = now + 60000u;
    running_ = true;
    return texts::kCountdownStart.toString();
}

QString SmsCountdown::caption(quint32 now) const {
    // Integer division floors: 59999 ms left shows 59.
    return QString::number((end_ - now) / 1000u) + texts::kSecondsLeft.toString();
}

bool SmsCountdown::passed(quint32 now) const {
    // Signed difference: right also when the counter wrapped during the minute.
    return !running_ || static_cast<qint32>(now - end_) > 0;
}

} // namespace qor
