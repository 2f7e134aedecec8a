/*
 * Waits in a local event loop for one QNetworkReply and sorts the result into an HttpOutcome. A
 * single-shot timer first runs for untilSent; each requestSent or downloadProgress signal restarts
 * it with betweenData, and when it fires it aborts the reply and marks the wait as timed out.
 * Error statuses still count as answers, while transfer failures leave the outcome empty.
 */
#include "net/http_wait.h"

#include <QNetworkReply>
#include <QTimer>

namespace qor {

namespace {

// Errors that stand for the HTTP status of a whole reply rather than a failed transfer.
bool isStatusError(QNetworkReply::NetworkError error, int status) {
    // A 400 or 407 reply counts as an answer only when the status attribute confirms that code,
    // and a resend failure never counts as one.
    switch (error) {
    case QNetworkReply::ProtocolInvalidOperationError:
        return status == 400;
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return status == 407;
    case QNetworkReply::ContentReSendError:
        return false;
    default:
        // The content and server error ranges are how Qt reports 4xx and 5xx replies, so these
        // replies arrived whole.
        return (error >= QNetworkReply::ContentAccessDenied &&
                error <= QNetworkReply::UnknownContentError) ||
               (error >= QNetworkReply::InternalServerError &&
                error <= QNetworkReply::UnknownServerError);
    }
}

} // namespace

HttpOutcome waitForReply(QNetworkReply& reply, const HttpPhaseTimeouts& timeouts,
                         QEventLoop::ProcessEventsFlags flags) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    // The reply is the context object, so this handler goes away if the reply is destroyed.
    QObject::connect(&timer, &QTimer::timeout, &reply, [&] {
        timedOut = true;
        reply.abort();
    });
    const auto awaitData = [&] { timer.start(timeouts.betweenData); };
    QObject::connect(&reply, &QNetworkReply::requestSent, &timer, awaitData);
    QObject::connect(&reply, &QNetworkReply::downloadProgress, &timer, awaitData);
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeouts.untilSent);
    // A reply that has already finished emitted finished before the connection was made, so exec
    // would never return.
    if (!reply.isFinished())
        loop.exec(flags);
    timer.stop();

    HttpOutcome outcome;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    // A timed-out reply reads as no answer even if a status had already arrived.
    if (timedOut || !status.isValid() ||
        (error != QNetworkReply::NoError && !isStatusError(error, status.toInt())))
        return outcome;
    outcome.answered = true;
    outcome.success = error == QNetworkReply::NoError;
    outcome.status = status.toInt();
    outcome.body = reply.readAll();
    return outcome;
}

} // namespace qor
