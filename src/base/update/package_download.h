// A download into a file that outlives the launcher. What the file holds is kept in its map
// (segment_map.h), so a download stopped, cut, failed or killed continues at the next start from
// what is there, validated by If-Range; a file without a trusted map starts from nothing. A
// large file served with ranges goes over several connections (segmented_transfer.h), any
// other over one as before; both share the bandwidth limit, and the file's MD5 is computed
// while its bytes arrive. Before a byte is written the disk must have room for the rest.
#pragma once

#include "update/ordered_digest.h"
#include "update/rate_limiter.h"
#include "update/resumable_transfer.h"
#include "update/segment_map.h"

#include <atomic>
#include <memory>

namespace qor {

class HttpAccess;

// What the transfers of one file share, from one to the next.
class PackageDownload {
public:
    PackageDownload(QString path, const TransferOptions& options);

    // One transfer: continues what the file holds. Complete when the file is whole.
    TransferOutcome transfer(HttpAccess& http, const QUrl& url, HttpCancel* cancel,
                             TransferCounters counters);

    // Once complete: the file's MD5 in upper-case hex (empty when it could not be computed).
    QString md5();
    // Bytes received over the network, the most connections used at once.
    qint64 fetched() const { return fetched_.load(); }
    int connections() const { return connections_.load(); }

private:
    TransferOutcome segmented(const QUrl& url, SegmentMap map, HttpCancel* cancel,
                              TransferCounters counters);
    Status roomFor(qint64 bytes) const;

    const QString path_;
    const TransferOptions options_;
    RateLimiter limiter_;
    OrderedDigest digest_;
    std::atomic<qint64> fetched_{0};
    std::atomic<int> connections_{0};
    ResumePoint resume_; // of the single connection, from one transfer to the next
    qint64 total_ = -1;
};

} // namespace qor
