// One package of the update window: downloaded with resume into FullName, then, for a zip
// package, unpacked into FilePath. The worker thread runs it; the window's timer reads its
// step and counters, and the window's stop button stops it, from the window thread.
#pragma once

#include "net/http_cancel.h"
#include "update/package_download.h"
#include "update/package_repair.h"
#include "update/resumable_transfer.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace qor {

class HttpAccess;

enum TFileType : quint8 { ftBase, ftSelf, ftZip, ftRar };
// dCheckFiles and dRepairFiles: a repair from the package's directory checks the installed
// files, then fetches the entries that are missing or differ.
enum TDownLoadStep : quint8 { dDownLoad, dMoveFile, dUnZipFile, dInOne, dCheckFiles, dRepairFiles };

class TDownLoadFile {
public:
    TDownLoadFile() = default;
    TDownLoadFile(const TDownLoadFile&) = delete;
    TDownLoadFile& operator=(const TDownLoadFile&) = delete;

    // Set before the package runs.
    TFileType FileType() const { return FFileType; }
    void SetFileType(TFileType type) { FFileType = type; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& name) { FFileName = name; }
    const QString& FilePath() const { return FFilePath; }
    void SetFilePath(const QString& path) { FFilePath = path; }
    const QString& FullName() const { return FFullName; }
    void SetFullName(const QString& name) { FFullName = name; }
    const QString& Url() const { return FUrl; }
    void SetUrl(const QString& url) { FUrl = url; }
    const QString& MD5() const { return FMD5; }
    void SetMD5(const QString& md5) { FMD5 = md5; }
    // Repair the installed client in FilePath from the package's directory first; the package
    // is downloaded whole only when that cannot be trusted.
    void SetRepairFromPackage(bool repair) { repairFirst_ = repair; }

    // Read by the worker once the package has run.
    bool Finish() const { return FFinish; }
    int DownLoadCount() const { return FDownLoadCount; }
    bool DownFinish() const { return FDownFinish; }
    int transfers() const { return transfers_; }      // transfers made
    bool resumed() const { return resumed_; }         // a transfer continued bytes in the file
    const QString& reason() const { return reason_; } // why the last attempt did not succeed
    // Once the file is whole: its MD5, computed while it arrived.
    const QString& md5() const { return md5_; }
    // Bytes received over the network, the most connections used at once.
    qint64 fetched() const { return download_ ? download_->fetched() : 0; }
    int connections() const { return download_ ? download_->connections() : 0; }
    // The repair from the package's directory, once tried.
    const std::optional<RepairReport>& repair() const { return repair_; }

    // Read by any thread while the package runs: bytes of the file and the content's length
    // while downloading, the percentage of the file being written while unpacking.
    TDownLoadStep Step() const { return FDownLoadStep.load(); }
    qint64 WorkCountMax() const { return FWorkCountMax.load(); }
    qint64 WorkCountCur() const { return FWorkCountCur.load(); }
    // While repairing: the files to fetch.
    int RepairFileCount() const { return repairFiles_.load(); }

    // Any thread: no further attempt starts, and a running transfer ends now.
    void Stop();
    bool stopped() const { return FStop.load(); }

    // The package loop: at most two transfers, each continuing the last; a complete transfer
    // of a zip package is unpacked (at most two attempts in all), the package file deleted and
    // the game executable renamed (ModifyExeFileName). An answer that cannot be used, a file
    // that cannot be written, or no answer at all ends the loop at once.
    void DownLoad(HttpAccess& http, const TransferOptions& options);

private:
    bool UnzipPackage();
    // True when the repair settled the package (installed, stopped or failed); false when the
    // whole package must be downloaded.
    bool RepairFromPackage(HttpAccess& http, const TransferOptions& options);

    TFileType FFileType = ftBase;
    QString FFileName;
    QString FFilePath;
    QString FFullName;
    QString FUrl;
    QString FMD5; // not used by the engine
    bool FFinish = false;
    int FDownLoadCount = 0;
    std::atomic<bool> FStop{false};
    std::atomic<qint64> FWorkCountMax{0};
    std::atomic<qint64> FWorkCountCur{0};
    std::atomic<TDownLoadStep> FDownLoadStep{dDownLoad};
    bool FDownFinish = false;

    HttpCancel cancel_;
    std::unique_ptr<PackageDownload> download_;
    QString md5_;
    int transfers_ = 0;
    bool resumed_ = false;
    QString reason_;
    bool repairFirst_ = false;
    std::optional<RepairReport> repair_;
    std::atomic<int> repairFiles_{0};
};

} // namespace qor
