// The update window's worker: step 1 decides which package the game client needs, step 2
// downloads and unpacks it, step 3 records the installed versions. It never calls the window:
// it writes the shared state, and the window's timer samples it, so a worker that outlives
// its window reports to nobody.
#pragma once

#include "update/resumable_transfer.h"
#include "update/t_down_load_file.h"
#include "update/upgrade_input.h"

#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace qor {

class HttpAccess;

enum UpdateStep : quint8 {
    usGetInfo = 1,  // GetUpgrade
    usDownload = 2, // DownloadFiles
    usFinish = 3,   // FinishUpgrade
    usDone = 5,     // the worker ended
    usClosing = 6,  // the timer closes the window
};

// What the worker and the window's timer share.
class UpgradeShared {
public:
    std::atomic<UpdateStep> step{usGetInfo};
    std::atomic<TDownLoadFile*> current{nullptr}; // the package of step 2
    std::atomic<int> currentIndex{0};
    std::atomic<int> count{0}; // queued packages

    QString StatusText() const;
    void setStatusText(const QString& text);

private:
    mutable std::mutex statusLock_;
    QString StatusText_;
};

// How the update ended, once the worker has ended.
enum class UpgradeOutcome {
    NothingNeeded, // the client was current
    Installed,     // the needed package was downloaded and unpacked
    NotInstalled,  // it was needed but failed or was stopped
    NoAddress,     // it was needed but the edition names no address: nothing was fetched
};

// What the player reads of an update that was needed and not installed: the reason after
// "更新失败：", or "更新已停止".
QString upgradeFailureText(const QString& reason);

class TDownLoads : public QThread {
public:
    // Created suspended: start() runs it.
    TDownLoads(bool Repair, UpgradeInput input, TransferOptions options = {});
    // Stops the packages and waits for the thread to end.
    ~TDownLoads() override;

    // Any thread: stops every queued package, and every package queued from now on.
    void Stop();
    int Count() const { return shared_.count.load(); }
    UpgradeShared& shared() { return shared_; }

    // Once the thread has ended.
    UpgradeOutcome outcome() const { return outcome_; }
    const QString& reason() const { return reason_; }

protected:
    void run() override;

private:
    enum class Package { None, Full, Patch, Cocos };

    Status GetUpgrade();
    void DownloadFiles(HttpAccess& http);
    Status FinishUpgrade();
    void setStatus(const QString& text);
    QString recordPath() const;

    bool FRepair;
    const UpgradeInput input_;
    const TransferOptions options_;
    UpgradeShared shared_;
    std::mutex listLock_; // FFileList against Stop from the window thread
    std::vector<std::unique_ptr<TDownLoadFile>> FFileList;
    std::atomic<bool> stopped_{false};
    Package needed_ = Package::None;
    UpgradeOutcome outcome_ = UpgradeOutcome::NotInstalled;
    QString reason_;
    bool noAddress_ = false;
};

} // namespace qor
