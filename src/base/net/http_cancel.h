// Ends a running transfer from another thread: the stop button of a download aborts the
// request at once instead of waiting for its end or its time-out.
#pragma once

#include <atomic>
#include <mutex>

class QNetworkReply;

namespace qor {

class HttpCancel {
public:
    // Any thread, any time: the transfer that runs with this handle ends now, and one sent
    // later does not start. It stays cancelled.
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }

    // For the access point: the reply of the running transfer, on its own thread. attach
    // returns false when the handle was cancelled already.
    bool attach(QNetworkReply* reply);
    void detach();

private:
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    QNetworkReply* reply_ = nullptr;
};

} // namespace qor
