// One package of the update window: downloaded with resume into FullName, then, for a zip
// package, unpacked into FilePath. The worker thread runs it; the window's timer reads its
// step and counters, and the window's stop button stops it, from the window thread.
#pragma once

#include "net/http_cancel.h"
#include "update/resumable_transfer.h"

#include <QString>

#include <atomic>

namespace qor {

class HttpAccess;

enum TFileType : quint8 { ftBase, ftSelf, ftZip, ftRar };
enum TDownLoadStep : quint8 { dDownLoad, dMoveFile, dUnZipFile, dInOne };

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

    // Read by the worker once the package has run.
    bool Finish() const { return FFinish; }
    int DownLoadCount() const { return FDownLoadCount; }
    bool DownFinish() const { return FDownFinish; }
    int transfers() const { return transfers_; }      // transfers made
    bool resumed() const { return resumed_; }         // a transfer continued bytes in the file
    const QString& reason() const { return reason_; } // why the last attempt did not succeed

    // Read by any thread while the package runs: bytes of the file and the content's length
    // while downloading, the percentage of the file being written while unpacking.
    TDownLoadStep Step() const { return FDownLoadStep.load(); }
    qint64 WorkCountMax() const { return FWorkCountMax.load(); }
    qint64 WorkCountCur() const { return FWorkCountCur.load(); }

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
    ResumePoint resume_;
    int transfers_ = 0;
    bool resumed_ = false;
    QString reason_;
};

} // namespace qor
