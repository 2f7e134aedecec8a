// Waiting for one HTTP reply in a local event loop, with time-outs by phase.
#pragma once

#include <QByteArray>
#include <QEventLoop>

class QNetworkReply;

namespace qor {

struct HttpPhaseTimeouts {
    int untilSent = 0; // ms from the start until the request has been sent (lookup, connect, send)
    int betweenData = 0; // ms the reply may stay silent once the request is out
};

struct HttpOutcome {
    bool answered = false; // an HTTP reply arrived whole (any status)
    bool success = false;  // ... and without an error status
    int status = 0;
    QByteArray body;
};

// Runs a local event loop with `flags` until `reply` finishes; a phase that overruns its
// time-out aborts the reply. Does not take ownership of `reply`.
HttpOutcome waitForReply(QNetworkReply& reply, const HttpPhaseTimeouts& timeouts,
                         QEventLoop::ProcessEventsFlags flags);

} // namespace qor
