/*
 * Runs the update as a step machine on its own thread. GetUpgrade reads the installed version
 * record and chooses a full, patch or Cocos package, or none; DownloadFiles runs the chosen
 * TDownLoadFile; FinishUpgrade rewrites the window's environment and the version record. The step
 * lives in shared_, which the window reads along with the current file, its index and the status
 * text. A step that returns an error records the reason and jumps to usDone. Stop may come from
 * any thread, and through stopped_ and listLock_ it also reaches a file added afterwards.
 */
#include "update/t_down_loads.h"

#include "common/texts.h"
#include "launch/client_env.h"
#include "net/http_access.h"
#include "update/download_log.h"
#include "update/modify_exe_file_name.h"
#include "update/segment_map.h"
#include "update/version_record.h"

#include <QFile>

namespace qor {

namespace {

// Every kind of package is stored under this one name in the game directory, so a leftover file's
// segment map, not its name, decides whether it can be continued.
const QString kPackageName = QStringLiteral("mod_zelk.zip");

const char* packageName(bool patch, bool cocos) {
    return patch ? "patch" : cocos ? "Cocos client package" : "full client package";
}

// The record as it stands; nothing when it is missing or unreadable (logged).
std::optional<TVersionRecord> readRecord(const QString& path) {
    Result<std::optional<TVersionRecord>> record = readVersionRecord(path);
    if (!record) {
        qCWarning(lcDownload, "%s; taken as no record", qUtf8Printable(record.error()));
        return std::nullopt;
    }
    return *record;
}

} // namespace

QString UpgradeShared::StatusText() const {
    const std::lock_guard lock(statusLock_);
    return StatusText_;
}

void UpgradeShared::setStatusText(const QString& text) {
    const std::lock_guard lock(statusLock_);
    StatusText_ = text;
}

TDownLoads::TDownLoads(bool Repair, UpgradeInput input, TransferOptions options)
    : FRepair(Repair), input_(std::move(input)), options_(options) {}

// Stops any running transfer before waiting, so destruction does not wait out a whole download.
TDownLoads::~TDownLoads() {
    Stop();
    wait();
}

void TDownLoads::Stop() {
    const std::lock_guard lock(listLock_);
    stopped_.store(true);
    for (const auto& file : FFileList)
        file->Stop();
}

void TDownLoads::run() {
    HttpAccess http; // this thread's access point
    for (;;) {
        Status status;
        // Loops until the step is none of these three, which is usDone after FinishUpgrade or
        // after any failing step. DownloadFiles returns no status; its failures appear later
        // through reason_ and the outcome.
        switch (shared_.step.load()) {
        case usGetInfo:
            status = GetUpgrade();
            break;
        case usDownload:
            DownloadFiles(http);
            break;
        case usFinish:
            status = FinishUpgrade();
            break;
        default:
            return;
        }
        if (!status) {
            reason_ = status.error();
            qCWarning(lcDownload, "update step failed: %s", qUtf8Printable(reason_));
            shared_.step.store(usDone);
        }
    }
}

void TDownLoads::setStatus(const QString& text) {
    shared_.setStatusText(text);
    qCInfo(lcDownload, "%s", qUtf8Printable(text));
}

QString TDownLoads::recordPath() const {
    return input_.gameDir + kVersionRecordName.toString();
}

Status TDownLoads::GetUpgrade() {
    setStatus(texts::kUpgradeGettingInfo.toString());
    // Nothing is written outside the game directory, nor into the working folder.
    if (input_.gameDir.isEmpty())
        return fail(QStringLiteral("there is no game directory yet"));
    const bool cocos = input_.cocosMode;
    TVersionRecord installed;
    // The record is read only when some listed version exists; with none, the installed versions
    // stay empty.
    if (!input_.FirstVer.isEmpty() || !input_.FPathUrlVer.isEmpty() ||
        !input_.cocosVersion.isEmpty())
        installed = readRecord(recordPath()).value_or(TVersionRecord());
    const bool exeExists = QFile::exists(input_.gameDir + clientExeName(cocos));
    const bool newFull = CheckVersionNeedUpate(installed.version, input_.FirstVer, cocos);
    // A patch applies only on top of an installed, non-Cocos client whose full version needs no
    // update; a new full version takes the place of a pending patch.
    const bool patch = !cocos && exeExists && !newFull &&
                       CheckVersionNeedUpate(installed.FPathVersion, input_.FPathUrlVer, cocos);
    const bool cocosPackage = cocos && exeExists && input_.cocosVersion != installed.cocospcver;
    // A missing executable always leads on to a package, even when nothing listed is newer.
    if (exeExists && !FRepair && !patch && !newFull && !cocosPackage) {
        needed_ = Package::None;
        shared_.current.store(nullptr);
        shared_.step.store(usFinish);
        return {};
    }

    const bool repair = FRepair;
    // The repair request is used up here, so it applies to this one package only.
    FRepair = false;
    needed_ = patch ? Package::Patch : cocos ? Package::Cocos : Package::Full;
    const QString fullName = input_.gameDir + kPackageName;
    const QString url = patch ? input_.FPathUrl : cocos ? input_.cocosPackageUrl : input_.FirstZip;
    // A package left by an earlier run is continued when its map vouches for its bytes (the
    // same address; the server's validator decides the rest); otherwise nothing tells which
    // content it holds.
    const QString mapName = SegmentMap::pathFor(fullName);
    if (url.isEmpty() || !loadSegmentMap(mapName, url)) {
        QFile::remove(mapName);
        if (QFile::exists(fullName) && !QFile::remove(fullName))
            return fail(QStringLiteral("cannot delete the old package %1").arg(fullName));
    }
    if (url.isEmpty()) {
        noAddress_ = true;
        reason_ = QStringLiteral("the %1 has no address").arg(packageName(patch, cocos));
        qCWarning(lcDownload, "%s", qUtf8Printable(reason_));
        shared_.current.store(nullptr);
        shared_.step.store(usFinish);
        return {};
    }
    auto file = std::make_unique<TDownLoadFile>();
    file->SetFullName(fullName);
    file->SetFileType(ftZip);
    file->SetFileName(kPackageName);
    file->SetFilePath(input_.gameDir);
    file->SetUrl(url);
    // A repair of an installed client fetches only what is damaged when the package allows.
    file->SetRepairFromPackage(repair && exeExists && !patch);
    qCInfo(lcDownload, "the %s is needed from %s", packageName(patch, cocos), qUtf8Printable(url));
    {
        const std::lock_guard lock(listLock_);
        // Checked under the same lock Stop holds. A Stop either finds this file in the list or has
        // already set stopped_, so the file cannot miss the stop.
        if (stopped_.load())
            file->Stop();
        FFileList.push_back(std::move(file));
        shared_.count.store(int(FFileList.size()));
    }
    shared_.step.store(usDownload);
    return {};
}

QString upgradeFailureText(const QString& reason) {
    // Matches exactly the reason DownloadFiles gives a stopped file.
    if (reason == u"stopped")
        return texts::kUpgradeStopped.toString();
    return texts::kToolFailed.toString() + reason;
}

void TDownLoads::DownloadFiles(HttpAccess& http) {
    setStatus(texts::kUpgradeDownloading.toString());
    for (size_t i = 0; i < FFileList.size(); ++i) {
        TDownLoadFile& file = *FFileList[i];
        shared_.currentIndex.store(int(i));
        shared_.current.store(&file);
        // Only unfinished files run. A file still unfinished afterwards sets reason_ to "stopped"
        // when it was stopped, else to its own reason, so the last failing file's reason is kept.
        if (!file.Finish())
            file.DownLoad(http, options_);
        if (!file.Finish())
            reason_ = file.stopped() ? QStringLiteral("stopped") : file.reason();
    }
    shared_.current.store(nullptr);
    shared_.step.store(usFinish);
}

// A listed version is recorded unless a transfer or an unpack was tried and failed or was
// stopped: then the old record stays, so the next start tries again. With no address nothing
// was tried, and a later patch must still be fetched.
Status TDownLoads::FinishUpgrade() {
    const bool installed =
        needed_ != Package::None && !FFileList.empty() && FFileList.front()->Finish();
    outcome_ = needed_ == Package::None ? UpgradeOutcome::NothingNeeded
               : installed              ? UpgradeOutcome::Installed
               : noAddress_             ? UpgradeOutcome::NoAddress
                                        : UpgradeOutcome::NotInstalled;
    // Never the completion text after a failure.
    setStatus(outcome_ == UpgradeOutcome::NotInstalled ? upgradeFailureText(reason_)
                                                       : texts::kUpgradeFinished.toString());
    // The environment is rewritten on every outcome, failure included, and before the record. If
    // rewriting fails, the record is left untouched and run ends with that reason.
    if (const Status written =
            rewriteUpdateWindowEnv(input_.gameDir, input_.appid, input_.promoter, input_.envKey);
        !written)
        return written;
    if (outcome_ == UpgradeOutcome::NotInstalled) {
        qCWarning(lcDownload, "nothing installed (%s); the version record stays as it was",
                  qUtf8Printable(reason_));
    } else {
        if (outcome_ != UpgradeOutcome::NoAddress)
            reason_.clear();
        const bool cocos = input_.cocosMode;
        const QString& S = input_.FirstVer;
        const QString& P = input_.FPathUrlVer;
        // Starts from the listed versions. With an old record, version and FPathVersion each move
        // only when CheckVersionNeedUpate calls for it, and a new full version keeps the old patch
        // version. The Cocos version is always the listed one. For example, an old record of full
        // S with patch 1, against a listing of S with patch 2, changes only the patch version.
        TVersionRecord record{S, P, input_.cocosVersion};
        if (const std::optional<TVersionRecord> old = readRecord(recordPath())) {
            const bool newFull = CheckVersionNeedUpate(old->version, S, cocos);
            record.version = newFull ? S : old->version;
            record.FPathVersion = CheckVersionNeedUpate(old->FPathVersion, P, cocos) && !newFull
                                      ? P
                                      : old->FPathVersion;
        }
        if (const Status written = writeVersionRecord(recordPath(), record); !written)
            return written;
    }
    shared_.step.store(usDone);
    return {};
}

} // namespace qor
