// The system's tick count: milliseconds since the system started, wrapping at 2^32, as the SMS
// countdowns read it. Tests hand in a clock of their own.
#pragma once

#include <QString>

#include <functional>

namespace qor {

using TickSource = std::function<quint32()>;

quint32 systemTickCount();

// The countdown of an SMS-code button: "60" when it starts, then the seconds left followed by
// "秒后" once a second, until its end has passed.
class SmsCountdown {
public:
    // The caption of the button when the countdown starts at `now`.
    QString start(quint32 now);
    // The caption for the tick at `now`, computed as the unsigned 32-bit difference.
    QString caption(quint32 now) const;
    // The end has passed (the one-minute window is judged across the counter's wrap). A
    // countdown that never started has passed.
    bool passed(quint32 now) const;
    // Reached: passed or exactly at the end.
    bool reached(quint32 now) const { return passed(now) || (running_ && now == end_); }
    void stop() { running_ = false; }
    quint32 end() const { return end_; }

private:
    quint32 end_ = 0;
    bool running_ = false;
};

} // namespace qor
