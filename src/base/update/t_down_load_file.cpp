#include "update/t_down_load_file.h"

#include "update/download_log.h"
#include "update/modify_exe_file_name.h"
#include "update/unzip_to_dir.h"

#include <QFile>

namespace qor {

namespace {

constexpr int kMaxAttempts = 2;

} // namespace

void TDownLoadFile::Stop() {
    FStop.store(true);
    cancel_.cancel();
}

void TDownLoadFile::DownLoad(HttpAccess& http, const TransferOptions& options) {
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
            if (FDownLoadCount >= kMaxAttempts || stopped())
                return;
            ++FDownLoadCount;
            continue;
        }
        if (FDownLoadCount >= kMaxAttempts || stopped())
            return;
        FDownLoadStep.store(dDownLoad);
        const TransferOutcome outcome =
            transferWithResume(http, QUrl(FUrl), FFullName, resume_, options, &cancel_,
                               {FWorkCountCur, FWorkCountMax});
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
            break;
        case TransferEnd::Interrupted:
            break;
        case TransferEnd::Failed:
        case TransferEnd::Stopped:
            return;
        }
    }
}

bool TDownLoadFile::UnzipPackage() {
    FWorkCountMax.store(100);
    FWorkCountCur.store(0);
    const Result<UnzipReport> report =
        UnzipToDir(FFullName, FFilePath, [this](const UnzipProgress& at) {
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
