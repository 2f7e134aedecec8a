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
#include <optional>

namespace qor {

class HttpAccess;
class HttpCancel;
class HttpHead;

struct TransferOptions {
    TransferTimeouts timeouts;
    int maxRedirects = 5;
    QByteArray userAgent; // empty: the access point's own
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

TransferOutcome transferWithResume(HttpAccess& http, const QUrl& url, const QString& path,
                                   ResumePoint& resume, const TransferOptions& options,
                                   HttpCancel* cancel, TransferCounters counters);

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
