// A large file served with ranges, fetched over several HTTP/1.1 connections at once, each on
// a thread of its own, writing in place into the file that already has the content's length.
// The file is handed out in chunks; every request names the content's validator (If-Range),
// and an answer of another version ends every connection: the caller starts over, never
// mixing two versions. Connections are added while the total rate still grows, up to the
// ceiling; one that stays far below the others is dropped and its chunk handed out again.
// The map of what is in the file is saved as chunks complete and at least every second.
#pragma once

#include "update/resumable_transfer.h"
#include "update/segment_map.h"

namespace qor {

class OrderedDigest;
class RateLimiter;

// Shared by the transfers of one download.
struct DownloadShared {
    RateLimiter& limiter;
    OrderedDigest* digest = nullptr; // told how many bytes from the start are final
    std::atomic<qint64>& fetched;    // bytes received over the network
    std::atomic<int>& connections;   // the most used at once
};

// Fetches what `map` lacks into `path`. Complete when the map is; Interrupted when the
// connections gave up or the content changed (`changed` then set: the caller starts again);
// Stopped through `cancel`.
TransferOutcome segmentedTransfer(const QUrl& url, const QString& path, SegmentMap& map,
                                  const TransferOptions& options, HttpCancel* cancel,
                                  TransferCounters counters, DownloadShared shared, bool* changed);

} // namespace qor
