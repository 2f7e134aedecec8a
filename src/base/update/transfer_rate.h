// What the player reads of a running download besides the bars: the rate over the last few
// seconds, the time left at that rate, and sizes, rates and times as the windows write them.
// The caller hands in the clock's readings, so the meter never reads a clock itself.
#pragma once

#include <QString>

#include <deque>
#include <optional>

namespace qor {

class TransferRate {
public:
    // The rate averages over this much of the latest samples, so that bursts of a network and
    // a 50 ms sampling do not make it jump.
    static constexpr qint64 kWindowMs = 3000;
    // Before the samples span this long there is no rate: the first bytes of an answer say
    // little about the rest.
    static constexpr qint64 kMinSpanMs = 1000;
    // A time left beyond this is no estimate a player can use.
    static constexpr qint64 kMaxSecondsLeft = 100 * 3600 - 1;

    // A sample: a steady clock's milliseconds and the bytes done by then. Fewer bytes than
    // before (a download that starts again) or an earlier time starts the meter over; so does
    // a count of 0, and the next count is only the baseline: the first count a transfer gives
    // may hold the bytes an earlier one left in the file, which arrived at no rate.
    void add(qint64 ms, qint64 done);
    void reset() { samples_.clear(); }

    // Bytes per second over the window, never negative; none until kMinSpanMs of samples.
    std::optional<double> bytesPerSecond() const;
    // Seconds until `bytesLeft` more are done at that rate, rounded up; none while the rate
    // is unknown or 0, or when the wait would exceed kMaxSecondsLeft.
    std::optional<qint64> secondsLeft(qint64 bytesLeft) const;

private:
    struct Sample {
        qint64 ms;
        qint64 done;
    };
    std::deque<Sample> samples_; // times and counts only grow from front to back
};

// "850.0 KB", "12.3 MB": KB of 1000 bytes below a megabyte of 1,000,000, one decimal.
QString formatBytes(qint64 bytes);
// "2.5 MB/s", "61.4 KB/s".
QString formatRate(double bytesPerSecond);
// "0:35", "12:05", "1:02:03".
QString formatTimeLeft(qint64 seconds);

} // namespace qor
