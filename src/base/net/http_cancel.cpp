#include "net/http_cancel.h"

#include <QNetworkReply>

namespace qor {

void HttpCancel::cancel() {
    cancelled_.store(true);
    const std::lock_guard lock(mutex_);
    // Queued to the reply's thread; a reply destroyed before the call drops it with its events.
    if (reply_)
        QMetaObject::invokeMethod(reply_, &QNetworkReply::abort, Qt::QueuedConnection);
}

bool HttpCancel::attach(QNetworkReply* reply) {
    const std::lock_guard lock(mutex_);
    if (cancelled_.load())
        return false;
    reply_ = reply;
    return true;
}

void HttpCancel::detach() {
    const std::lock_guard lock(mutex_);
    reply_ = nullptr;
}

} // namespace qor
