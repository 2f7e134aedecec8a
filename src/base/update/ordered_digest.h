// The MD5 of a file that is being written, computed on a thread of its own as its bytes from
// the start become final, so that the digest is ready when the last byte is: no second pass
// over a large file after the transfer. The bytes come back from the system's cache.
#pragma once

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace qor {

class OrderedDigest {
public:
    explicit OrderedDigest(const QString& path);
    ~OrderedDigest();
    OrderedDigest(const OrderedDigest&) = delete;
    OrderedDigest& operator=(const OrderedDigest&) = delete;

    // The first `bytes` of the file are final.
    void available(qint64 bytes);
    // The file starts again from nothing.
    void restart();
    // Waits until the first `bytes` are hashed: their digest in upper-case hex; empty when the
    // file could not be read.
    QString finish(qint64 bytes);

private:
    void run();

    const QString path_;
    std::mutex mutex_;
    std::condition_variable changed_;
    qint64 available_ = 0;
    qint64 hashed_ = 0;
    int generation_ = 0;
    bool failed_ = false;
    bool stop_ = false;
    struct State;
    std::unique_ptr<State> state_;
    std::thread thread_;
};

} // namespace qor
