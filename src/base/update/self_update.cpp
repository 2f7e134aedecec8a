/*
 * Decides from the update list whether the running launcher or its .dat companion must be
 * replaced. If it must, fetches the listed file with an update tool, checks its MD5, unpacks or
 * places it, and starts a script that moves it into the game directory. Both public operations
 * print a start text, hold a FinalPrint for the end text, and share replace. replace repeats the
 * MD5 decision before any download, so a current file is never fetched. Temporary files are kept
 * only when a script was started; each early exit from replace turns their deletion back on.
 */
#include "update/self_update.h"

#include "codec/md5_digest.h"
#include "common/status_line.h"
#include "common/texts.h"
#include "datfile/dat_layout.h"
#include "model/t_server_info.h"
#include "update/t_update_tool.h"
#include "update/update_progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace qor {

namespace {

Q_LOGGING_CATEGORY(lcSelfUpdate, "qor.update")

// Prints its text when the operation ends, whatever way it ends.
class FinalPrint {
public:
    FinalPrint(IStatusLine& status, QStringView text) : status_(status), text_(text) {}
    ~FinalPrint() { status_.Print(mtNormal, text_.toString()); }
    FinalPrint(const FinalPrint&) = delete;
    FinalPrint& operator=(const FinalPrint&) = delete;

private:
    IStatusLine& status_;
    QStringView text_;
};

// An empty address decides NotListed without reading the file. Otherwise the installed file is
// hashed and compared with the listed digest by QString equality, which is case-sensitive: a
// listed digest in another letter case decides Replace. A hash that cannot be computed gives its
// error.
Result<ListedReplacement> checkListed(const QString& url, const QString& listedMd5,
                                      const QString& installed) {
    if (url.isEmpty())
        return ListedReplacement::NotListed;
    const Result<QString> md5 = MD5File(installed);
    if (!md5)
        return fail(md5.error());
    return *md5 == listedMd5 ? ListedReplacement::Current : ListedReplacement::Replace;
}

} // namespace

Result<ListedReplacement> SelfUpdate::checkDatFile(const TServerInfo& info,
                                                   const QString& datPath) {
    return checkListed(info.FDatVerURL, info.FDatVerMD5, datPath);
}

Result<ListedReplacement> SelfUpdate::checkLauncher(const TServerInfo& info,
                                                    const QString& exePath) {
    return checkListed(info.FLoginVerURL, info.FLoginVerMD5, exePath);
}

SelfUpdate::SelfUpdate(const TServerInfo& info, QString exePath, QString gameDir,
                       IStatusLine& status, IProgressView* bars)
    : info_(info), exePath_(std::move(exePath)), gameDir_(slashedFolder(std::move(gameDir))),
      status_(status), bars_(bars) {}

bool SelfUpdate::launcherCurrent() const {
    // A launcher whose MD5 cannot be computed is not current.
    const Result<ListedReplacement> launcher = checkLauncher(info_, exePath_);
    return launcher && *launcher != ListedReplacement::Replace;
}

bool SelfUpdate::UpdateMySelf() {
    if (info_.FLoginVerURL.isEmpty())
        return false;
    status_.Print(mtNormal, texts::kCheckingLauncher.toString());
    const FinalPrint last(status_, texts::kLauncherCheckDone);
    return replace(Kind::Launcher, true);
}

bool SelfUpdate::UpdateDatFile() {
    if (info_.FDatVerURL.isEmpty())
        return false;
    status_.Print(mtNormal, texts::kCheckingDat.toString());
    // Decided before the download. UpdateDatFile returns true only when the launcher is current,
    // because only then does the .dat script also start the launcher. With an outdated launcher
    // the script can still be started, but the result is false.
    const bool current = launcherCurrent();
    const FinalPrint last(status_, texts::kDatCheckDone);
    return replace(Kind::Configuration, current) && current;
}

bool SelfUpdate::replace(Kind kind, bool current) {
    const bool launcher = kind == Kind::Launcher;
    TUpdateItem item;
    item.SetUrl(launcher ? info_.FLoginVerURL : info_.FDatVerURL);
    item.SetZip(launcher ? info_.FLoginVerZip : info_.FDatVerZip);
    item.SetDownKind(launcher ? info_.FLoginVerKind : info_.FDatVerKind);
    item.SetPath(QStringLiteral("\\"));
    item.SetFileName(launcher ? info_.FLoginVerFile : info_.FDatVerFile);
    item.SetCode(launcher ? info_.FLoginVerMD5 : info_.FDatVerMD5);
    std::unique_ptr<TUpdateTool> tool = TUpdateTool::CreateTool(item);
    if (!tool)
        return false;
    UpdateProgressHandlers handlers(bars_);
    tool->HomePath = gameDir_;
    tool->OnProgress = [&handlers](TUpdateItem&, qint64 total, qint64 position) {
        handlers.UpdateProgress(total, position);
    };
    tool->OnPrint = [this](TUpdateItem&, const QString& text) { status_.Print(mtNormal, text); };
    // The temporary files stay for the script, once it has been started.
    tool->DeleteTempFile = false;
    // Every failure after this point goes through give_up, which turns deletion of the temporary
    // files back on, since no script will move them, and logs the reason.
    const auto give_up = [&tool](const QString& reason) {
        tool->DeleteTempFile = true;
        qCWarning(lcSelfUpdate).noquote() << reason;
        return false;
    };

    // The .dat's path is derived from the running executable's path, not from the game directory.
    const QString mine = launcher ? exePath_ : dat::companionPath(exePath_);
    const Result<ListedReplacement> decided =
        launcher ? checkLauncher(info_, mine) : checkDatFile(info_, mine);
    if (!decided)
        return give_up(decided.error());
    if (*decided != ListedReplacement::Replace)
        return give_up(QStringLiteral("%1 is current").arg(mine));

    status_.Print(mtNormal, launcher ? texts::kDownloadingLauncher.toString()
                                     : texts::kDownloadingDat.toString());
    tool->Prepare();
    if (!tool->DoDownload())
        return give_up(QStringLiteral("the download of %1 failed").arg(item.Url()));
    // Nothing that replaces the launcher runs unverified, not even without a listed digest.
    // Compared exactly like the check above: a digest that can never match the installed file
    // would otherwise replace the launcher again at every start.
    const Status verified =
        item.Code().isEmpty()
            ? Status(fail(QStringLiteral("the list gives no MD5 for %1").arg(item.FileName())))
            : tool->verifyContent(Qt::CaseSensitive);
    if (!verified) {
        status_.Print(mtNormal, texts::kToolFailed.toString() + item.FileName());
        return give_up(verified.error());
    }

    const Result<QStringList> sources = tool->ExtractFiles();
    if (!sources)
        return give_up(sources.error());
    QStringList destinations;
    if (item.Zip()) {
        // Each unpacked file keeps its path below the extraction folder. Removing the first
        // occurrence of ExtractPath and prefixing the game directory turns, for example,
        // <extract>/data/a.pak into <gameDir>/data/a.pak.
        for (const QString& source : *sources)
            destinations.append(gameDir_ +
                                QString(source).remove(source.indexOf(tool->ExtractPath()),
                                                       tool->ExtractPath().size()));
    } else {
        const Result<QString> target = tool->FullName();
        if (!target)
            return give_up(target.error());
        destinations.append(*target);
        // The temporary file is the owner's only; the moved file is the program or its .dat.
        QFile::setPermissions(sources->first(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                  QFile::ReadOther |
                                  (launcher ? QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther
                                            : QFileDevice::Permissions()));
    }

    status_.Print(mtNormal,
                  launcher ? texts::kLauncherReplaced.toString() : texts::kDatReplaced.toString());
    ReplaceScript script;
    script.run = exePath_;
    // Both old and next name the launcher's file name inside the game directory, which is not
    // exePath_ when the launcher runs from elsewhere.
    script.old = gameDir_ + QFileInfo(exePath_).fileName();
    script.next = script.old;
    script.sources = *sources;
    script.destinations = destinations;
    script.extractDir = tool->ExtractPath();
    script.tempDir = QDir::tempPath();
    // A launcher script always starts the launcher; a .dat script does so only when the launcher
    // was current as UpdateDatFile began.
    script.startLauncher = launcher || current;
    const Result<QString> started =
        launcher ? WriteReplaceScript(script, bounds) : WriteDatReplaceScript(script, bounds);
    if (!started)
        return give_up(started.error());
    qCInfo(lcSelfUpdate).noquote() << "replacement script started:" << *started;
    // Set only when a script was started; a failed attempt leaves the previous value.
    lastScript_ = *started;
    return true;
}

} // namespace qor
