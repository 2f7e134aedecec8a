// One transfer of a download into its file. It asks for the bytes after those already in the
// file and appends only what the server proves to be their continuation: a 206 whose
// Content-Range starts exactly at the file's size and names the same total, for the content
// the earlier reply's validator names (If-Range). A 200 starts the file again from zero; a 416
// for a file that is already whole counts as complete; any other answer fails without
// touching the bytes already there. The body streams straight into the file in large writes.
#pragma once

#include "common/flow_timeouts.h"
#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <optional>

namespace qor {

class HttpAccess;
class HttpCancel;
class HttpHead;

// Connections a large file is fetched over at most, unless the publisher says otherwise.
inline constexpr int kDefaultDownloadConnections = 8;

struct TransferOptions {
    TransferTimeouts timeouts;
    int maxRedirects = 5;
    QByteArray userAgent = {}; // empty: the access point's own
    // Segmented transfers of a file served with ranges: at most this many connections at
    // once (1: one connection, as for any other file).
    int connections = kDefaultDownloadConnections;
    // Files smaller than this keep one connection.
    qint64 segmentThreshold = 16 << 20;
    // Bytes per second over all connections of a download; 0: no limit.
    qint64 rateLimit = 0;
};

// What the transfers of one file know about the content whose bytes the file holds; kept
// from one transfer to the next.
struct ResumePoint {
    QByteArray validator; // If-Range value: the strong ETag, else Last-Modified; empty: none
    qint64 total = -1;    // the whole content's length; -1 while unknown
};

enum class TransferEnd {
    Complete,    // the file holds the whole content
    Interrupted, // the answer broke off (cut, stalled, shorter than announced): resumable
    Failed,      // no usable answer, or the file cannot be written: the bytes there are kept
    Stopped,     // cancelled through the HttpCancel handle
    HandedOver,  // the hooks took the download over once the answer's head was seen
};

struct TransferOutcome {
    TransferEnd end = TransferEnd::Failed;
    bool appended = false; // bytes were added after bytes already in the file
    qint64 fileSize = 0;   // bytes in the file afterwards
    QString reason;        // why it is not complete; empty when it is
};

// Counters other threads read while the transfer runs: bytes in the file, and the whole
// content's length (0 while unknown).
struct TransferCounters {
    std::atomic<qint64>& done;
    std::atomic<qint64>& total;
};

class OrderedDigest;
class RateLimiter;

// What a caller adds to a transfer.
struct TransferHooks {
    // The answer's head, before a byte of the file changes, with the offset asked for: a
    // failure refuses the answer (the transfer fails with its reason), true hands the
    // download over (the transfer ends with HandedOver, the file untouched).
    std::function<Result<bool>(const HttpHead& head, qint64 start)> onHead;
    // Bytes in the file, about once a second and once more at the end.
    std::function<void(qint64 fileBytes)> written;
    RateLimiter* limiter = nullptr;
    OrderedDigest* digest = nullptr;        // told how many bytes from the start are final
    std::atomic<qint64>* fetched = nullptr; // counts the bytes received over the network
};

TransferOutcome transferWithResume(HttpAccess& http, const QUrl& url, const QString& path,
                                   ResumePoint& resume, const TransferOptions& options,
                                   HttpCancel* cancel, TransferCounters counters,
                                   const TransferHooks& hooks = {});

// What a later request names in If-Range: the strong ETag (a weak one may not be used there),
// else Last-Modified; empty when the answer has neither.
QByteArray validatorOf(const HttpHead& head);

// "bytes A-B/T", "bytes A-B/*" (total -1) or, for a 416, "bytes */T" (first and last -1).
struct ContentRange {
    qint64 first = -1;
    qint64 last = -1;
    qint64 total = -1;
};
std::optional<ContentRange> parseContentRange(QByteArrayView value);

} // namespace qor
