#include "update/transfer_rate.h"

#include "common/texts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qor {

namespace {

// Milliseconds from `from` to the later `to`: exact for any two readings, however far apart.
quint64 elapsed(qint64 from, qint64 to) {
    return quint64(to) - quint64(from);
}

// Tenths as "12.3".
QString tenths(qint64 value) {
    return QString::number(value / 10) + u'.' + QString::number(value % 10);
}

} // namespace

void TransferRate::add(qint64 ms, qint64 done) {
    if (done <= 0) {
        samples_.clear();
        return;
    }
    if (!samples_.empty() && (done < samples_.back().done || ms < samples_.back().ms))
        samples_.clear();
    if (!samples_.empty() && ms == samples_.back().ms) {
        samples_.back().done = done;
        return;
    }
    samples_.push_back({ms, done});
    // Keep one sample at or before the window's start, so that the span covers the window.
    while (samples_.size() > 1 && elapsed(samples_[1].ms, ms) >= quint64(kWindowMs))
        samples_.pop_front();
}

std::optional<double> TransferRate::bytesPerSecond() const {
    if (samples_.size() < 2)
        return std::nullopt;
    const Sample& first = samples_.front();
    const Sample& last = samples_.back();
    const quint64 span = elapsed(first.ms, last.ms);
    if (span < quint64(kMinSpanMs))
        return std::nullopt;
    return double(last.done - first.done) * 1000.0 / double(span);
}

std::optional<qint64> TransferRate::secondsLeft(qint64 bytesLeft) const {
    const std::optional<double> rate = bytesPerSecond();
    if (!rate || *rate <= 0)
        return std::nullopt;
    if (bytesLeft <= 0)
        return 0;
    const double seconds = std::ceil(double(bytesLeft) / *rate);
    if (seconds > double(kMaxSecondsLeft))
        return std::nullopt;
    return qint64(seconds);
}

QString formatBytes(qint64 bytes) {
    // Whole numbers all the way, so that 999,960 bytes reads "1.0 MB", never "1000.0 KB".
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max() - 100000;
    bytes = std::clamp<qint64>(bytes, 0, kLargest);
    const qint64 kilobyteTenths = (bytes + 50) / 100;
    if (kilobyteTenths < 10000)
        return texts::kSizeKilobytes.toString().arg(tenths(kilobyteTenths));
    return texts::kSizeMegabytes.toString().arg(tenths((bytes + 50000) / 100000));
}

QString formatRate(double bytesPerSecond) {
    // NaN and negatives read 0; the clamp keeps the conversion defined.
    const double clamped = bytesPerSecond > 0 ? std::min(bytesPerSecond, 1e18) : 0.0;
    return texts::kRatePerSecond.toString().arg(formatBytes(std::llround(clamped)));
}

QString formatTimeLeft(qint64 seconds) {
    seconds = std::max<qint64>(seconds, 0);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString secs = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes).arg(secs);
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secs);
}

} // namespace qor
