/*
 * Runs one package of the update window. It may first try to repair the installed client from the
 * package's directory; otherwise it makes resumable transfers into the package file and, for a zip
 * package, then unpacks it. DownLoad is a loop driven by FDownFinish and FDownLoadCount: transfers
 * repeat while interrupted, unpacking repeats after a failure, and both count against one cap. The
 * step and work counters are atomics written here and read from the window thread.
 */
#include "update/t_down_load_file.h"

#include "update/download_log.h"
#include "update/modify_exe_file_name.h"
#include "update/unzip_to_dir.h"

#include <QFile>

namespace qor {

namespace {

// Shared by transfers and unpack retries. For example, one complete transfer followed by a failed
// unpack leaves exactly one more unpack attempt.
constexpr int kMaxAttempts = 2;

} // namespace

void TDownLoadFile::Stop() {
    // The flag is set before cancelling, so when the cancelled transfer returns, the loop's
    // stopped() check ends it instead of starting another.
    FStop.store(true);
    cancel_.cancel();
}

void TDownLoadFile::DownLoad(HttpAccess& http, const TransferOptions& options) {
    // Tried at most once per object: after the first attempt repair_ holds the report, so a later
    // DownLoad goes straight to the package.
    if (repairFirst_ && !repair_ && RepairFromPackage(http, options))
        return;
    for (;;) {
        if (stopped())
            return;
        if (FDownFinish) {
            if (FFileType != ftZip)
                return;
            FDownLoadStep.store(dUnZipFile);
            if (UnzipPackage()) {
                QFile::remove(FFullName);
                ModifyExeFileName(FFilePath);
                FFinish = true;
                reason_.clear();
                return;
            }
            // FDownFinish stays true after a failed unpack, so the retry unpacks the same file
            // again without downloading it.
            if (FDownLoadCount >= kMaxAttempts || stopped())
                return;
            ++FDownLoadCount;
            continue;
        }
        if (FDownLoadCount >= kMaxAttempts || stopped())
            return;
        FDownLoadStep.store(dDownLoad);
        // One PackageDownload is kept across attempts, so a later transfer works on the same file
        // and object as the earlier one.
        if (!download_)
            download_ = std::make_unique<PackageDownload>(FFullName, options);
        const TransferOutcome outcome =
            download_->transfer(http, QUrl(FUrl), &cancel_, {FWorkCountCur, FWorkCountMax});
        ++FDownLoadCount;
        ++transfers_;
        resumed_ = resumed_ || outcome.appended;
        reason_ = outcome.reason;
        qCInfo(lcDownload, "transfer %d of %s: %lld bytes in the file%s %s", transfers_,
               qUtf8Printable(FUrl), outcome.fileSize, outcome.appended ? ", continued" : "",
               qUtf8Printable(outcome.reason));
        switch (outcome.end) {
        case TransferEnd::Complete:
            FDownFinish = true;
            md5_ = download_->md5();
            break;
        case TransferEnd::Interrupted:
            break;
        case TransferEnd::Failed:
        case TransferEnd::Stopped:
        case TransferEnd::HandedOver:
            return;
        }
    }
}

bool TDownLoadFile::RepairFromPackage(HttpAccess& http, const TransferOptions& options) {
    FDownLoadStep.store(dCheckFiles);
    const RepairMonitor monitor{
        [this](RepairPhase phase, int files, qint64) {
            repairFiles_.store(files);
            FDownLoadStep.store(phase == RepairPhase::Fetching ? dRepairFiles : dCheckFiles);
        },
        FWorkCountCur, FWorkCountMax};
    repair_ = repairFromPackage(http, {QUrl(FUrl), FFilePath, options, &cancel_}, monitor);
    const RepairReport& report = *repair_;
    qsizetype damaged = 0;
    for (const RepairedEntry& entry : report.entries)
        damaged += entry.state != InstalledState::Ok;
    qCInfo(lcDownload,
           "repair from %s: %lld files checked, %lld damaged, %d fetched in %lld bytes%s%s",
           qUtf8Printable(FUrl), qint64(report.entries.size()), qint64(damaged),
           report.fetchedFiles, report.fetchedBytes, report.reason.isEmpty() ? "" : ": ",
           qUtf8Printable(report.reason));
    switch (report.outcome) {
    case RepairOutcome::Repaired:
    case RepairOutcome::Intact:
        FFinish = true;
        reason_.clear();
        return true;
    // The counters are reset so the window does not show the repair's figures as download
    // progress. Returning false sends DownLoad on to the full transfer.
    case RepairOutcome::FullDownload:
        FDownLoadStep.store(dDownLoad);
        FWorkCountCur.store(0);
        FWorkCountMax.store(0);
        return false;
    // A failed or stopped repair still returns true: the package ends unfinished, with the
    // report's reason and without a full download.
    case RepairOutcome::Failed:
    case RepairOutcome::Stopped:
        break;
    }
    reason_ = report.reason;
    return true;
}

bool TDownLoadFile::UnzipPackage() {
    FWorkCountMax.store(100);
    FWorkCountCur.store(0);
    const Result<UnzipReport> report =
        UnzipToDir(FFullName, FFilePath, [this](const UnzipProgress& at) {
            // A whole percentage, where a total of zero reads as done. For example, 50 of 200
            // gives 25.
            FWorkCountCur.store(at.total > 0 ? at.done * 100 / at.total : 100);
        });
    if (!report) {
        reason_ = report.error();
        qCWarning(lcDownload, "cannot unpack %s: %s", qUtf8Printable(FFullName),
                  qUtf8Printable(report.error()));
        return false;
    }
    for (const SkippedEntry& skipped : report->skipped)
        qCWarning(lcDownload, "%s: entry \"%s\" skipped: %s", qUtf8Printable(FFullName),
                  qUtf8Printable(skipped.name), qUtf8Printable(skipped.reason));
    return true;
}

} // namespace qor
