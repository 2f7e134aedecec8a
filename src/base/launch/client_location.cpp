/*
 * Finds the game directory at start-up, keeps copies of the launcher and its .dat beside it, and
 * restores the client executable from another executable in that directory. locateGameDir tries
 * the launcher's own folder first, then the per-appid registry value, then creates
 * VeltoClient<appid> beside the launcher and records it. placeLauncherCopies works from the
 * resulting LocatedGameDir. Each file replacement goes through copyReplacing, which writes via
 * QSaveFile, so a target holds either its old content or a complete copy.
 */
#include "launch/client_location.h"

#include "datfile/dat_layout.h"
#include "launch/compare_version.h"
#include "launch/pe_version.h"
#include "registry.h"
#include "update/modify_exe_file_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <algorithm>

namespace qor {

namespace {

Q_LOGGING_CATEGORY(lcLocation, "qor.launch")

QString withTrailingSlash(QString dir) {
    // An empty text stays empty, which lets readGameDirValue report "nothing recorded" as an empty
    // string rather than "/".
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString folderOf(const QString& file) {
    return withTrailingSlash(QFileInfo(file).absolutePath());
}

// The same folder or file: by the system's own name where it exists, else by the cleaned text.
bool samePath(const QString& a, const QString& b) {
    // canonicalFilePath is empty for a path that does not exist, so the resolved comparison is
    // used only when both exist; otherwise the cleaned absolute texts are compared, which does not
    // see through links.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// A name the copies may carry: a plain file name (no folder, nothing that climbs).
bool isPlainFileName(const QString& name) {
    // Rejecting separators, a drive colon, "." and ".." keeps sAppName + ".exe" inside the chosen
    // folder.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(u':');
}

// Replaces `target` with a complete copy of `source` (never half-written); the copy keeps the
// source's permissions. Copying a file onto itself does nothing.
bool copyReplacing(const QString& source, const QString& target) {
    // A copy onto itself is skipped and counts as success, so the same file is never read and
    // replaced in one pass.
    if (samePath(source, target))
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        qCWarning(lcLocation).noquote()
            << "cannot copy" << source << "to" << target << ":" << in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        qCWarning(lcLocation).noquote()
            << "cannot copy" << source << "to" << target << ":" << out.errorString();
        return false;
    }
    QByteArray chunk;
    // Reads in 1 MiB chunks; a short write leaves the loop early, leaving source data unread, and
    // atEnd() below then reports the failure.
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size())
            break;
    // Commit is tried only when the whole source was read without error; on any failure
    // cancelWriting drops the temporary file and the target keeps its old content.
    if (in.error() != QFile::NoError || !in.atEnd() || !out.commit()) {
        qCWarning(lcLocation).noquote()
            << "cannot copy" << source << "to" << target << ":"
            << (out.error() != QFileDevice::NoError ? out.errorString() : in.errorString());
        out.cancelWriting();
        return false;
    }
    QFile::setPermissions(target, in.permissions());
    return true;
}

// The executable and its .dat, copied to `exeTarget` and its companion.
void copyLauncher(const LauncherFiles& launcher, const QString& exeTarget) {
    // The .dat is copied before the executable; copyReplacing logs its own failures and the
    // executable copy still runs after a failed .dat copy.
    const QString datTarget = dat::companionPath(exeTarget);
    qCInfo(lcLocation).noquote() << "placing the launcher copy" << exeTarget;
    copyReplacing(launcher.datPath, datTarget);
    copyReplacing(launcher.exePath, exeTarget);
}

// The registry value name per appid: appid 7 gives "Path7".
QString valueName(qint32 appid) {
    return QStringLiteral("Path%1").arg(appid);
}

} // namespace

bool IsGameClientDir(const QString& dir, bool cocosClient) {
    const QString base = withTrailingSlash(dir);
    const QString client =
        base + (cocosClient ? QStringLiteral("QorCoCos") : QStringLiteral("QorVelto"));
    return QFileInfo(client).isDir() &&
           QFileInfo(client + (cocosClient ? QStringLiteral("/dev") : QStringLiteral("/ui")))
               .isDir() &&
           QFileInfo(client + QStringLiteral("/libcrypto-1_1.dll")).isFile();
}

bool isEngineClientDescription(const QString& description) {
    return description == u"Qor Velto" || description == u"Qor velto engine";
}

QString clientExecutable(const QString& gameDir, bool cocosClient) {
    return withTrailingSlash(gameDir) + clientExeName(cocosClient);
}

QStringList ListFiles(const QString& pattern) {
    const QFileInfo info(pattern);
    QDir dir(info.path());
    if (!dir.exists())
        return {};
    dir.setNameFilters({info.fileName()});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList files;
    for (const QFileInfo& file : dir.entryInfoList())
        files.append(file.absoluteFilePath());
    return files;
}

QString readGameDirValue(qint32 appid) {
    const QString stored =
        QString::fromStdString(platform::readRegistryText(kGameDirKey.toString().toStdString(),
                                                          valueName(appid).toStdString()))
            .trimmed();
    // A stored "C:\G" becomes "C:/G/"; an empty value stays empty.
    return withTrailingSlash(QDir::fromNativeSeparators(stored));
}

bool writeGameDirValue(qint32 appid, const QString& gameDir) {
    return platform::writeRegistryText(kGameDirKey.toString().toStdString(),
                                       valueName(appid).toStdString(),
                                       QDir::toNativeSeparators(gameDir).toStdString());
}

LocatedGameDir locateGameDir(const LauncherFiles& launcher, bool cocosClient) {
    const QString launcherDir = folderOf(launcher.exePath);
    // The launcher's own folder wins even when another directory is recorded, and a recorded
    // directory is used only while it still exists.
    if (IsGameClientDir(launcherDir, cocosClient))
        return {launcherDir, true};
    const QString recorded = readGameDirValue(launcher.appid);
    if (!recorded.isEmpty() && QFileInfo(recorded).isDir())
        return {recorded, false};
    const QString created = launcherDir + QStringLiteral("VeltoClient%1/").arg(launcher.appid);
    // A failed mkpath or registry write is only logged; the created path is still returned, so
    // later steps meet any problem on their own.
    if (!QDir().mkpath(created))
        qCWarning(lcLocation).noquote() << "cannot create the game directory" << created;
    if (!writeGameDirValue(launcher.appid, created))
        qCWarning(lcLocation).noquote() << "cannot record the game directory" << created;
    qCInfo(lcLocation).noquote() << "game directory created beside the launcher:" << created;
    return {created, false};
}

void placeLauncherCopies(const LauncherFiles& launcher, const LocatedGameDir& located) {
    const QString exeName = launcher.sAppName + QStringLiteral(".exe");
    if (!isPlainFileName(launcher.sAppName)) {
        qCWarning(lcLocation).noquote() << "no launcher copies: the record's name"
                                        << launcher.sAppName << "is no plain file name";
        return;
    }
    const QString launcherDir = folderOf(launcher.exePath);
    if (!located.inside) {
        const QString copy = located.gameDir + exeName;
        if (!QFileInfo::exists(copy)) {
            copyLauncher(launcher, copy);
        } else {
            const QString description = GetFileDescription(copy);
            // CompareVersion gives 1 only when the running launcher's version is higher; an equal
            // or older version, or a different part count (-2), keeps the existing copy unless its
            // description differs.
            const int newer =
                CompareVersion(GetFileVersion(launcher.exePath), GetFileVersion(copy));
            if (description != kLauncherDescription || newer == 1)
                copyLauncher(launcher, copy);
        }
    }
    // Running from the game directory: a copy one folder up, where a player finds it.
    if (!samePath(located.gameDir, launcherDir))
        return;
    QDir parent(launcherDir);
    // At a root there is no folder above: either cdUp fails or the parent resolves to the same
    // folder, and both end here.
    if (!parent.cdUp() || samePath(parent.absolutePath(), launcherDir))
        return;
    const QString upper = withTrailingSlash(parent.absolutePath()) + exeName;
    // Unlike the copy inside the game directory, an existing file one folder up is never replaced,
    // whatever its version.
    if (!QFileInfo::exists(upper))
        copyLauncher(launcher, upper);
}

std::optional<QString> restoreClientExecutable(const QString& gameDir, bool cocosClient) {
    const QString client = clientExecutable(gameDir, cocosClient);
    // An existing client with a matching description is left alone, even when other engine
    // executables are present.
    if (QFileInfo(client).isFile() && isEngineClientDescription(GetFileDescription(client)))
        return std::nullopt;
    for (const QString& file : ListFiles(withTrailingSlash(gameDir) + QStringLiteral("*.exe"))) {
        if (!isEngineClientDescription(GetFileDescription(file)))
            continue;
        // The first matching file decides: if copying it fails, no later candidate is tried.
        if (!copyReplacing(file, client))
            return std::nullopt;
        qCInfo(lcLocation).noquote() << "game client restored:" << file << "copied to" << client;
        return file;
    }
    return std::nullopt;
}

} // namespace qor
