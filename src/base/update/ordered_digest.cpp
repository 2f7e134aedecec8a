/*
 * Hashes a growing file in order on one worker thread. available() raises the count of final
 * bytes, and run() reads and hashes up to 1 MiB at a time with the lock released. restart() clears
 * everything and bumps a generation number, so a read already in flight is thrown away. finish()
 * waits until the hash has reached the asked length. One mutex guards every shared field, and each
 * change is signalled on the one condition variable.
 */
#include "update/ordered_digest.h"

#include <QFile>

#include <nettle/md5.h>

#include <vector>

namespace qor {

namespace {

constexpr qint64 kChunk = 1 << 20;

} // namespace

struct OrderedDigest::State {
    md5_ctx context;
    State() { md5_init(&context); }
};

OrderedDigest::OrderedDigest(const QString& path)
    : path_(path), state_(std::make_unique<State>()), thread_([this] { run(); }) {}

OrderedDigest::~OrderedDigest() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void OrderedDigest::available(qint64 bytes) {
    {
        const std::lock_guard lock(mutex_);
        // The limit only rises: a call with an equal or smaller count changes nothing and wakes no
        // one.
        if (bytes <= available_)
            return;
        available_ = bytes;
    }
    changed_.notify_all();
}

void OrderedDigest::restart() {
    {
        const std::lock_guard lock(mutex_);
        ++generation_;
        available_ = hashed_ = 0;
        failed_ = false;
        md5_init(&state_->context);
    }
    changed_.notify_all();
}

QString OrderedDigest::finish(qint64 bytes) {
    available(bytes);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || hashed_ >= bytes; });
    // hashed_ can pass `bytes` when more had been made available than is asked for; the digest
    // would then cover other bytes, so the answer is empty.
    if (failed_ || hashed_ != bytes)
        return {};
    // The digest is taken from a copy, so the running context is not finalised and stays usable.
    md5_ctx copy = state_->context;
    std::uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&copy, sizeof digest, digest);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex().toUpper());
}

void OrderedDigest::run() {
    QFile file(path_);
    std::vector<char> buffer(kChunk);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || (!failed_ && hashed_ < available_); });
        if (stop_)
            return;
        const int generation = generation_;
        const qint64 at = hashed_;
        // For example, with 2.5 MiB available and 2 MiB hashed, this reads 0.5 MiB at offset 2
        // MiB.
        const qint64 wanted = std::min(kChunk, available_ - hashed_);
        lock.unlock();
        qint64 n = -1;
        if ((file.isOpen() || file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) &&
            file.seek(at))
            n = file.read(buffer.data(), wanted);
        lock.lock();
        if (generation != generation_)
            continue; // the file started again meanwhile
        // A short read means the file holds fewer bytes than were promised. The worker then stays
        // idle until restart() clears failed_.
        if (n != wanted) {
            failed_ = true;
        } else {
            md5_update(&state_->context, size_t(n),
                       reinterpret_cast<const std::uint8_t*>(buffer.data()));
            hashed_ += n;
        }
        // Closed while waiting: on Windows an open file could be neither deleted nor replaced.
        if (failed_ || hashed_ >= available_)
            file.close();
        changed_.notify_all();
    }
}

} // namespace qor
