/*
 * Fetches an update item's address into the tool's emptied temporary file with one transfer. While
 * the transfer runs, a timer on the calling thread copies the transfer's byte counters into
 * FAllSize and FPosition and raises OnProgress. The transfer also feeds an ordered digest, and its
 * MD5 is kept in fetchedMd5_ for verifyContent only when the transfer completes.
 */
#include "update/t_http_update_tool.h"

#include "net/http_access.h"
#include "update/ordered_digest.h"
#include "update/resumable_transfer.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

#include <atomic>

namespace qor {

namespace {
Q_LOGGING_CATEGORY(lcHttpTool, "qor.update")
} // namespace

THttpUpdateTool::THttpUpdateTool(TUpdateItem& AUpdateItem)
    : TUpdateTool(AUpdateItem), FHttp(std::make_unique<HttpAccess>()) {}

THttpUpdateTool::~THttpUpdateTool() = default;

bool THttpUpdateTool::DoDownload() {
    FPosition = 0;
    FDocEnded = false;
    FFileISOk = false;
    {
        // The temporary file is emptied before the transfer, so no bytes of an earlier attempt
        // stay in it.
        QFile file(TempFileName());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qCWarning(lcHttpTool).noquote()
                << "cannot write" << TempFileName() << "-" << file.errorString();
            return false;
        }
    }
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    // The transfer counts on the window thread; its progress is reported from the same loop.
    const auto report = [this, &done, &total] {
        // The event is skipped when neither count has moved since the last report, so a stalled
        // transfer does not repeat the same progress.
        if (done.load() == FPosition && total.load() == FAllSize)
            return;
        FAllSize = total.load();
        FPosition = done.load();
        if (OnProgress)
            OnProgress(UpdateItem(), FAllSize, FPosition);
    };
    QTimer ticker;
    ticker.setInterval(kProgressMs);
    QObject::connect(&ticker, &QTimer::timeout, report);
    ticker.start();

    TransferOptions options;
    options.userAgent = kUserAgent;
    ResumePoint fresh;
    fetchedMd5_.clear();
    OrderedDigest digest(TempFileName());
    TransferHooks hooks;
    hooks.digest = &digest;
    const TransferOutcome outcome =
        transferWithResume(*FHttp, QUrl(UpdateItem().Url()), TempFileName(), fresh, options,
                           nullptr, {done, total}, hooks);
    ticker.stop();
    // One last report after the timer stops, so the final counts reach OnProgress even when the
    // transfer ended between two ticks.
    report();
    FDocEnded = outcome.end == TransferEnd::Complete;
    // fetchedMd5_ was cleared above, so after a failed transfer it stays empty.
    if (FDocEnded)
        fetchedMd5_ = digest.finish(outcome.fileSize);
    if (!FDocEnded) {
        qCWarning(lcHttpTool).noquote()
            << "download of" << UpdateItem().Url() << "failed:" << outcome.reason;
        return false;
    }
    FFileISOk = outcome.fileSize > 0;
    return FFileISOk;
}

} // namespace qor
