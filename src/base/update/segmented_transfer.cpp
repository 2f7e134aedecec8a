/*
 * Fetches one file of known length over several HTTP/1.1 connections, each asking for ranges and
 * writing them at their offsets into a file already sized to the whole content. Plan hands out
 * chunks from the map's missing spans and takes back what each wrote; ChunkSink checks each
 * answer's head against the map and writes its body; Connection runs the request loop on a thread
 * of its own. segmentedTransfer polls every tick: it publishes the counters, removes ended
 * connections, adds connections while the total rate grows, replaces one that lags far behind and
 * saves the map about once a second. A changed content or a cancel stops every connection; a
 * change also empties the file and removes its map.
 */
#include "update/segmented_transfer.h"

#include "net/http_access.h"
#include "net/http_cancel.h"
#include "net/http_response.h"
#include "platform.h"
#include "update/download_log.h"
#include "update/ordered_digest.h"
#include "update/rate_limiter.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qor {

namespace {

using Clock = std::chrono::steady_clock;

// One request's share: small enough that a kill loses little, that every connection gets
// several and that the last ones finish together; large enough that requests cost nothing
// next to their bytes.
constexpr qint64 kLargestChunk = 4 << 20;
constexpr qint64 kSmallestChunk = 256 << 10;
constexpr int kChunksPerConnection = 4;

// Aims at four chunks per connection within 256 KiB to 4 MiB: 100 MiB over 8 connections gives
// 3.125 MiB; 1 GiB gives 32 MiB, clamped to 4 MiB; 2 MiB gives 64 KiB, raised to 256 KiB.
qint64 chunkFor(qint64 total, int connections) {
    return std::clamp(total / (qint64(connections) * kChunksPerConnection), kSmallestChunk,
                      kLargestChunk);
}
constexpr qsizetype kWriteBlock = 1 << 20;
// What a connection reads ahead of its sink: enough for full speed; with eight connections
// the memory stays small.
constexpr qint64 kReadAhead = 1 << 20;
// The limiter is asked in slices: a stop is seen within one.
constexpr qint64 kLimitSlice = 64 * 1024;
// A download starts with two connections; more are added only while the total rate keeps growing.
constexpr int kFirstConnections = 2;
constexpr auto kTick = std::chrono::milliseconds(100);
constexpr auto kMeasure = std::chrono::milliseconds(500);
constexpr auto kSaveEvery = std::chrono::milliseconds(1000);
// Another connection is worth it while the total rate grows by this much.
constexpr double kGrowth = 1.1;
// A connection this far below the median of the others is replaced.
constexpr double kSlowShare = 0.25;
// A connection ends after three chunks that it did not finish, counted over its whole life.
constexpr int kTriesPerConnection = 3;

// The chunks still to fetch and those being fetched, with the map of what is in the file.
class Plan {
public:
    // The queue starts as the map's missing spans, in order.
    Plan(SegmentMap& map, qint64 chunk) : map_(map), queue_(map.missing()), chunk_(chunk) {}
    qint64 chunk() const { return chunk_; }

    struct Active {
        ByteSpan span;
        std::atomic<qint64> written{0}; // bytes of the span in the file
    };

    // Cuts a chunk off the front gap: with a gap {0,10 MiB} and 4 MiB chunks it hands out {0,4
    // MiB} and leaves {4 MiB,10 MiB}; a gap used up is dropped. Once the content has changed it
    // hands out nothing, which ends every connection's loop.
    std::shared_ptr<Active> take() {
        const std::lock_guard lock(mutex_);
        if (queue_.isEmpty() || changed_)
            return nullptr;
        ByteSpan& front = queue_.first();
        auto active = std::make_shared<Active>();
        active->span = {front.first, std::min(front.end, front.first + chunk_)};
        front.first = active->span.end;
        if (front.size() <= 0)
            queue_.removeFirst();
        active_.push_back(active);
        return active;
    }

    // The chunk's bytes that reached the file are done; the rest goes back to be fetched.
    void settle(const std::shared_ptr<Active>& active) {
        const std::lock_guard lock(mutex_);
        const ByteSpan span = active->span;
        const qint64 written = active->written.load();
        map_.add({span.first, span.first + written});
        if (span.first + written < span.end) {
            queue_.prepend({span.first + written, span.end});
            std::sort(queue_.begin(), queue_.end(),
                      [](const ByteSpan& a, const ByteSpan& b) { return a.first < b.first; });
        }
        std::erase(active_, active);
    }

    void markChanged() {
        const std::lock_guard lock(mutex_);
        changed_ = true;
    }
    bool changed() {
        const std::lock_guard lock(mutex_);
        return changed_;
    }
    bool finished() {
        const std::lock_guard lock(mutex_);
        return queue_.isEmpty() && active_.empty();
    }
    qint64 left() {
        const std::lock_guard lock(mutex_);
        qint64 bytes = 0;
        for (const ByteSpan& span : queue_)
            bytes += span.size();
        return bytes;
    }
    // The map with what the running chunks wrote so far.
    SegmentMap snapshot() {
        const std::lock_guard lock(mutex_);
        SegmentMap map = map_;
        for (const auto& active : active_)
            map.add({active->span.first, active->span.first + active->written.load()});
        return map;
    }
    qint64 prefix() {
        const std::lock_guard lock(mutex_);
        return map_.prefix();
    }

private:
    std::mutex mutex_;
    SegmentMap& map_;
    QList<ByteSpan> queue_;
    std::vector<std::shared_ptr<Active>> active_;
    const qint64 chunk_;
    bool changed_ = false;
};

// One chunk's answer, written at its offset.
class ChunkSink final : public IHttpBodySink {
public:
    ChunkSink(QFile& file, Plan::Active& chunk, const SegmentMap& map, Plan& plan,
              const DownloadShared& shared, std::atomic<qint64>& done,
              std::atomic<qint64>& received, std::function<bool()> stopped)
        : file_(file), chunk_(chunk), map_(map), plan_(plan), shared_(shared), done_(done),
          received_(received), stopped_(std::move(stopped)) {
        buffer_.reserve(kWriteBlock);
    }

    // A 200, a 416, or a 206 whose range cannot be read, names another total (a "*" total is -1)
    // or carries a different validator means the content changed: the plan is marked and every
    // connection stops. A 206 with no validator is accepted.
    Status begin(const HttpHead& head) override {
        const std::optional<ContentRange> range = parseContentRange(head.header("Content-Range"));
        const QByteArray validator = validatorOf(head);
        if (head.status == 200 || head.status == 416 ||
            (head.status == 206 && (!range || range->total != map_.total ||
                                    (!validator.isEmpty() && validator != map_.validator)))) {
            plan_.markChanged();
            return fail(QStringLiteral("the content changed during the download"));
        }
        // Any other status fails only this chunk, which its connection counts as a failure.
        if (head.status != 206)
            return fail(QStringLiteral("the server answered HTTP %1").arg(head.status));
        // Bytes from another offset would be written in the wrong place, so the answer is refused.
        if (range->first != chunk_.span.first)
            return fail(QStringLiteral("the server sent bytes from %1 where %2 was asked")
                            .arg(range->first)
                            .arg(chunk_.span.first));
        return {};
    }

    Status write(QByteArrayView piece) override {
        shared_.fetched += piece.size();
        received_ += piece.size();
        // Room counts buffered bytes too; bytes past the chunk's end are dropped but still counted
        // as received. Example: a 4 MiB span with 3 MiB written and 512 KiB buffered leaves 512
        // KiB.
        const qint64 room = chunk_.span.size() - chunk_.written.load() - buffer_.size();
        piece = piece.first(std::min<qint64>(piece.size(), std::max<qint64>(room, 0)));
        while (!piece.isEmpty()) {
            const QByteArrayView slice = piece.first(std::min<qint64>(piece.size(), kLimitSlice));
            // A false answer from the limiter ends the chunk as stopped.
            if (!shared_.limiter.take(slice.size(), stopped_))
                return fail(QStringLiteral("stopped"));
            piece = piece.sliced(slice.size());
            // Large pieces go to the file as they are, small ones are gathered.
            if (buffer_.isEmpty() && slice.size() >= kWriteBlock / 4) {
                if (const Status written = put(slice); !written)
                    return written;
                continue;
            }
            buffer_.append(slice);
            if (buffer_.size() >= kWriteBlock)
                if (const Status written = flush(); !written)
                    return written;
        }
        return {};
    }

    // The connection calls this after each request, failed ones too, so buffered bytes are in the
    // file before settle counts them.
    Status flush() {
        if (buffer_.isEmpty())
            return {};
        const Status written = put(buffer_);
        buffer_.clear();
        return written;
    }

private:
    Status put(QByteArrayView bytes) {
        // The offset follows written, and written grows only after a complete write, so settle
        // never counts bytes that are not in the file.
        const qint64 at = chunk_.span.first + chunk_.written.load();
        if (!file_.seek(at) || file_.write(bytes.data(), bytes.size()) != bytes.size())
            return fail(
                QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString()));
        chunk_.written += bytes.size();
        done_ += bytes.size();
        return {};
    }

    QFile& file_;
    Plan::Active& chunk_;
    const SegmentMap& map_;
    Plan& plan_;
    const DownloadShared& shared_;
    std::atomic<qint64>& done_;
    std::atomic<qint64>& received_;
    std::function<bool()> stopped_;
    QByteArray buffer_;
};

// One connection on a thread of its own, with its own access point (and so its own socket).
class Connection {
public:
    Connection(const QUrl& url, const QString& path, const SegmentMap& map, Plan& plan,
               const TransferOptions& options, const DownloadShared& shared,
               std::atomic<qint64>& done, HttpCancel* download)
        : url_(url), path_(path), map_(map), plan_(plan), options_(options), shared_(shared),
          done_(done), download_(download) {
        // The thread starts once every member is set; the destructor cancels and waits, so run
        // never outlives the members it uses.
        thread_.reset(QThread::create([this] { run(); }));
        thread_->start();
    }
    ~Connection() {
        drop();
        thread_->wait();
    }

    void drop() { cancel_.cancel(); }
    bool ended() const { return ended_.load(); }
    const QString& reason() const { return reason_; }

    std::atomic<qint64> received{0};
    qint64 receivedAtMeasure = 0;
    const Clock::time_point started = Clock::now();

private:
    // Either this connection's own cancel (a replacement or teardown) or the whole download's
    // cancel stops it.
    bool stopped() const {
        return cancel_.isCancelled() || (download_ && download_->isCancelled());
    }

    void run() {
        HttpAccess http;
        QFile file(path_);
        // Unbuffered: each put goes to the operating system at once, so counted bytes are not held
        // in a buffer when the file is synced.
        if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            reason_ = QStringLiteral("cannot open %1: %2").arg(path_, file.errorString());
            ended_ = true;
            return;
        }
        int failures = 0;
        while (!stopped() && failures < kTriesPerConnection) {
            const std::shared_ptr<Plan::Active> chunk = plan_.take();
            if (!chunk)
                break;
            ChunkSink sink(file, *chunk, map_, plan_, shared_, done_, received,
                           [this] { return stopped(); });
            HttpRequest request;
            request.url = url_;
            request.timeouts = {options_.timeouts.connectMs, options_.timeouts.stallMs, 0};
            request.maxRedirects = options_.maxRedirects;
            request.sink = &sink;
            request.cancel = &cancel_;
            request.wait = HttpWait::AllEvents;
            request.http2 = false; // over HTTP/2 the connections would become one
            // Nothing fetched ahead of a limit.
            request.readBuffer = shared_.limiter.limited() ? kLimitSlice : kReadAhead;
            request.header("Accept-Encoding", "identity");
            if (!options_.userAgent.isEmpty())
                request.header("User-Agent", options_.userAgent);
            // The Range end is inclusive: the chunk {0,4194304} asks for "bytes=0-4194303".
            request.header("Range", "bytes=" + QByteArray::number(chunk->span.first) + '-' +
                                        QByteArray::number(chunk->span.end - 1));
            // If the content no longer matches the validator, the server sends the whole file with
            // a 200, which begin treats as a change.
            request.header("If-Range", map_.validator);
            const Result<HttpResponse> response = http.send(request);
            // Flush before settle, so settle counts buffered bytes; a write error ends the
            // connection at once without further tries.
            const Status flushed = sink.flush();
            plan_.settle(chunk);
            if (!flushed) {
                reason_ = flushed.error();
                break;
            }
            if (chunk->written.load() == chunk->span.size())
                continue;
            // A request that succeeded yet left the chunk short ended early; the failure counts
            // toward the three tries.
            reason_ = response ? QStringLiteral("the answer ended early") : response.error();
            ++failures;
        }
        ended_ = true;
    }

    const QUrl url_;
    const QString path_;
    const SegmentMap& map_;
    Plan& plan_;
    const TransferOptions& options_;
    const DownloadShared& shared_;
    std::atomic<qint64>& done_;
    HttpCancel* download_;
    HttpCancel cancel_;
    std::atomic<bool> ended_{false};
    QString reason_;
    std::unique_ptr<QThread> thread_;
};

// A zero-length span gives rate 0 rather than a division by zero.
double perSecond(qint64 bytes, Clock::duration span) {
    const double seconds = std::chrono::duration<double>(span).count();
    return seconds > 0 ? double(bytes) / seconds : 0;
}

// The bytes in the file reach the disk before a map that names them.
void saveDurably(const QString& path, const SegmentMap& map) {
    // If syncing fails, no map is written and the older map, which names only bytes already on
    // disk, stays.
    if (const std::string error = platform::syncFile(path.toStdString()); !error.empty()) {
        qCWarning(lcDownload, "cannot flush %s: %s", qUtf8Printable(path), error.c_str());
        return;
    }
    if (const Status saved = saveSegmentMap(SegmentMap::pathFor(path), map); !saved)
        qCWarning(lcDownload, "%s", qUtf8Printable(saved.error()));
}

} // namespace

TransferOutcome segmentedTransfer(const QUrl& url, const QString& path, SegmentMap& map,
                                  const TransferOptions& options, HttpCancel* cancel,
                                  TransferCounters counters, DownloadShared shared, bool* changed) {
    *changed = false;
    {
        QFile file(path);
        // The file is sized to the whole content so any connection can seek to any chunk; when the
        // size already matches, the bytes already fetched are kept.
        if (!file.open(QIODevice::ReadWrite) ||
            (file.size() != map.total && !file.resize(map.total)))
            return {TransferEnd::Failed, false, file.size(),
                    QStringLiteral("cannot make room for %1 bytes in %2: %3")
                        .arg(map.total)
                        .arg(path, file.errorString())};
    }
    // At least one connection, even when options.connections is zero or negative.
    const int ceiling = std::max(1, options.connections);
    Plan plan(map, chunkFor(map.total, ceiling));
    counters.total.store(map.total);
    // done starts at the bytes already in the map, so the counters include progress from earlier
    // runs.
    std::atomic<qint64> done{map.doneBytes()};
    counters.done.store(done.load());
    if (shared.digest)
        shared.digest->available(map.prefix());

    std::vector<std::unique_ptr<Connection>> connections;
    const auto open = [&] {
        connections.push_back(
            std::make_unique<Connection>(url, path, map, plan, options, shared, done, cancel));
        // shared.connections keeps the largest number of connections open at once.
        shared.connections.store(std::max(shared.connections.load(), int(connections.size())));
    };
    for (int i = 0; i < std::min(kFirstConnections, ceiling); ++i)
        open();

    Clock::time_point measured = Clock::now();
    Clock::time_point saved = measured;
    // received holds the bytes of removed connections, so receivedNow does not drop when a
    // connection leaves.
    qint64 receivedAtMeasure = 0;
    double rateWhenAdded = 0;
    bool growing = true;
    int replacements = 0;
    QString lastReason;
    std::atomic<qint64> received{0};
    const auto receivedNow = [&] {
        qint64 bytes = received.load();
        for (const auto& connection : connections)
            bytes += connection->received.load();
        return bytes;
    };
    for (;;) {
        std::this_thread::sleep_for(kTick);
        counters.done.store(done.load());
        if (shared.digest)
            shared.digest->available(plan.prefix());
        // Connections that gave up leave; their reason is kept for the outcome.
        for (auto it = connections.begin(); it != connections.end();) {
            if ((*it)->ended()) {
                if (!(*it)->reason().isEmpty())
                    lastReason = (*it)->reason();
                received += (*it)->received.load();
                // Erasing destroys the connection, which waits for its thread; it has already
                // ended, so the wait is short.
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
        // The stop test comes after pruning, so the last reasons and byte counts are collected
        // first.
        const bool stop = (cancel && cancel->isCancelled()) || plan.changed();
        if (stop || plan.finished())
            break;
        const Clock::time_point now = Clock::now();
        if (connections.empty()) {
            // All gave up with work left: one more round, then the transfer is interrupted.
            if (++replacements > ceiling)
                break;
            open();
            continue;
        }
        // Rates are measured every 500 ms from bytes received since the previous measurement.
        if (now - measured >= kMeasure) {
            const qint64 total = receivedNow();
            const double rate = perSecond(total - receivedAtMeasure, now - measured);
            // The slowest connection, when far below the median of the others, is replaced.
            if (!shared.limiter.limited() && connections.size() >= 2) {
                std::vector<std::pair<double, Connection*>> rates;
                for (const auto& connection : connections) {
                    const qint64 bytes = connection->received.load();
                    rates.push_back(
                        {perSecond(bytes - connection->receivedAtMeasure, now - measured),
                         connection.get()});
                }
                std::sort(rates.begin(), rates.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
                // The median includes the slowest connection; with two connections it is the
                // faster one's rate.
                const double median = rates[rates.size() / 2].first;
                Connection* slowest = rates.front().second;
                // Example: rates 100, 900 and 1000 KB/s give median 900, and 100 < 225, so the
                // slowest is dropped. It must be at least a second old and chunks must still be
                // queued; its chunk is settled and requeued.
                if (median > 0 && rates.front().first < kSlowShare * median &&
                    now - slowest->started >= 2 * kMeasure && plan.left() > 0) {
                    qCInfo(lcDownload, "a connection at %.0f B/s against %.0f is replaced",
                           rates.front().first, median);
                    slowest->drop();
                    open();
                }
            }
            // Baselines are reset for every connection, the one just opened included.
            for (const auto& connection : connections)
                connection->receivedAtMeasure = connection->received.load();
            // One connection is added per measurement while queued bytes give each connection
            // another chunk and the rate beats 1.1 times the rate at the last addition (first
            // time: any rate above 0). After one miss, growing stays false for the rest of the
            // transfer.
            if (growing && int(connections.size()) < ceiling &&
                plan.left() > qint64(connections.size()) * plan.chunk()) {
                if (rate > rateWhenAdded * kGrowth) {
                    rateWhenAdded = rate;
                    open();
                } else {
                    growing = false;
                }
            }
            receivedAtMeasure = total;
            measured = now;
        }
        // Saves the snapshot, running chunks included, about once a second.
        if (now - saved >= kSaveEvery) {
            saveDurably(path, plan.snapshot());
            saved = now;
        }
    }
    // Once the connections are gone every chunk is settled, so map holds everything written.
    connections.clear(); // drops the rest and waits for their threads
    counters.done.store(done.load());
    const bool stopped = cancel && cancel->isCancelled();
    *changed = plan.changed();
    // The map is removed and the file emptied so the next attempt starts from zero; the digest
    // starts again too.
    if (*changed) {
        qCWarning(lcDownload, "%s changed during the download: it starts again",
                  qUtf8Printable(url.toString()));
        QFile::remove(SegmentMap::pathFor(path));
        QFile file(path);
        file.resize(0);
        if (shared.digest)
            shared.digest->restart();
        return {TransferEnd::Interrupted, false, 0,
                QStringLiteral("the content changed during the download")};
    }
    // The final save uses map, whose chunks are now all settled.
    saveDurably(path, map);
    if (shared.digest)
        shared.digest->available(map.prefix());
    // Complete takes precedence over a cancel that arrived after the last byte; otherwise a cancel
    // gives Stopped, and anything else Interrupted with the last reason a connection gave.
    if (map.complete())
        return {TransferEnd::Complete, true, map.total, {}};
    if (stopped)
        return {TransferEnd::Stopped, true, map.total, QStringLiteral("stopped")};
    return {TransferEnd::Interrupted, true, map.total,
            lastReason.isEmpty() ? QStringLiteral("the connections gave up") : lastReason};
}

} // namespace qor
