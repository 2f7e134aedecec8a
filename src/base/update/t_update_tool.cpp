/*
 * Takes one update item from its list entry to installed files. FullPath and FullName turn the
 * item's Path and FileName into a target below the home directory, and CheckNeedUpdate compares an
 * existing target's MD5. Download then fetches into the temporary file, verifies the content and
 * calls Setup. A package is unpacked once into a fresh folder, and verifyContent, ExtractFiles and
 * Setup share that extraction through extracted_. Each install writes a sibling copy that then
 * replaces the target.
 */
#include "update/t_update_tool.h"

#include "codec/md5_digest.h"
#include "common/texts.h"
#include "platform.h"
#include "update/t_http_update_tool.h"
#include "update/unzip_to_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryFile>
#include <QUuid>

namespace qor {

namespace {

Q_LOGGING_CATEGORY(lcUpdateTool, "qor.update")

// `path` is `base` or lies below it, once both are cleaned.
bool inside(const QString& path, const QString& base) {
    const QString cleanBase = QDir::cleanPath(base);
    const QString cleanPath = QDir::cleanPath(path);
    // Requiring the "/" after the base keeps a sibling such as "/game2" from passing as inside
    // "/game".
    return cleanPath == cleanBase || cleanPath.startsWith(cleanBase + u'/');
}

bool sameDigest(const QString& file, const QString& code,
                Qt::CaseSensitivity letterCase = Qt::CaseInsensitive) {
    // A file that cannot be hashed counts as different.
    const Result<QString> digest = MD5File(file);
    return digest && digest->compare(code, letterCase) == 0;
}

} // namespace

QString slashedFolder(QString dir) {
    dir.replace(u'\\', u'/');
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

Result<QString> updateTargetPath(const QString& path, const QString& homePath,
                                 const QString& resourcePath) {
    const QString home = slashedFolder(homePath);
    QString relative = slashedFolder(path);
    QString base = home;
    // Example: path "$maps", home "C:/g", resource "res" gives relative "res/maps/", base
    // "C:/g/res/" and full "C:/g/res/maps/".
    if (relative.startsWith(u'$')) {
        const QString resource = slashedFolder(resourcePath);
        relative = resource + relative.mid(1);
        base = home + resource;
    } else if (relative.size() >= 2 && relative.startsWith(QLatin1StringView("./"))) {
        relative = relative.mid(2);
    }
    QString full = home + relative;
    // Doubled slashes are folded; ".." segments stay in the text, but inside() judges the cleaned
    // form, so "../x" under "C:/g/" cleans to "C:/x" and is refused.
    while (full.contains(QLatin1StringView("//")))
        full.replace(QLatin1StringView("//"), QLatin1StringView("/"));
    if (!inside(full, base) || !inside(full, home))
        return fail(QStringLiteral("the path \"%1\" climbs out of %2").arg(path, base));
    return full;
}

TUpdateTool::TUpdateTool(TUpdateItem& AUpdateItem) : FUpdateItem(AUpdateItem) {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tmpXXXXXX"));
    // Without this, the QTemporaryFile object would delete the file when it goes out of scope; the
    // destructor removes it instead.
    file.setAutoRemove(false);
    if (file.open())
        FTempFileName = file.fileName();
    else
        qCWarning(lcUpdateTool).noquote() << "no temporary file:" << file.errorString();
}

TUpdateTool::~TUpdateTool() {
    if (DeleteTempFile && !FTempFileName.isEmpty())
        QFile::remove(FTempFileName);
    // Only a folder that extractPackage created is removed: for a plain file, ExtractFiles points
    // FExtractPath at the temporary file's own folder.
    if (ownsExtractPath_ && DeleteTempFile)
        QDir(FExtractPath).removeRecursively();
}

std::unique_ptr<TUpdateTool> TUpdateTool::CreateTool(TUpdateItem& AUpdateItem) {
    // Only dkHttp has a tool; any other kind gets none and the manager skips the item.
    if (AUpdateItem.DownKind() == dkHttp)
        return std::make_unique<THttpUpdateTool>(AUpdateItem);
    return nullptr;
}

void TUpdateTool::print(const QString& text) {
    if (OnPrint)
        OnPrint(FUpdateItem, text);
}

Result<QString> TUpdateTool::FullPath() const {
    return updateTargetPath(FUpdateItem.Path(), HomePath, ResourcePath);
}

Result<QString> TUpdateTool::FullName() const {
    const Result<QString> path = FullPath();
    if (!path)
        return path;
    QString name = FUpdateItem.FileName();
    name.replace(u'\\', u'/');
    const QString full = *path + name;
    if (name.isEmpty() || !unsafeEntryReason(name).isEmpty() || !inside(full, *path))
        return fail(QStringLiteral("the file name \"%1\" leaves %2").arg(name, *path));
    return full;
}

bool TUpdateTool::CheckNeedUpdate() {
    // A set event takes over the decision entirely, with no path check and no digest.
    if (OnCheckNeedUpdateEvent) {
        bool need = false;
        OnCheckNeedUpdateEvent(FUpdateItem, need);
        return need;
    }
    print(texts::kToolChecking.toString() + FUpdateItem.FileName());
    const Result<QString> full = FullName();
    if (!full)
        return false; // Download refuses it
    // A missing target always needs a fetch; an existing one with no listed MD5 is kept, and
    // otherwise only a digest mismatch fetches again.
    if (!QFileInfo::exists(*full))
        return true;
    if (FUpdateItem.Code().isEmpty())
        return false;
    return !sameDigest(*full, FUpdateItem.Code());
}

ToolOutcome TUpdateTool::Download() {
    const QString name = FUpdateItem.FileName();
    // The target is checked before anything is fetched, so a refused path costs no download.
    if (const Result<QString> full = FullName(); !full) {
        print(texts::kToolFailed.toString() + name);
        qCWarning(lcUpdateTool).noquote() << "refused" << name << "-" << full.error();
        return {ToolOutcome::Failed, full.error()};
    }
    if (!CheckNeedUpdate())
        return {ToolOutcome::Current, {}};
    print(texts::kToolUpdating.toString() + name);
    Prepare();
    QString reason;
    if (!DoDownload())
        reason = QStringLiteral("the download from %1 failed").arg(FUpdateItem.Url());
    else if (const Status verified = verifyContent(); !verified)
        reason = verified.error();
    if (!reason.isEmpty()) {
        print(texts::kToolFailed.toString() + name);
        qCWarning(lcUpdateTool).noquote() << name << "not installed:" << reason;
        return {ToolOutcome::Failed, reason};
    }
    print(texts::kToolUpdated.toString() + name);
    if (const Status installed = Setup(); !installed) {
        qCWarning(lcUpdateTool).noquote() << name << "not installed:" << installed.error();
        return {ToolOutcome::Failed, installed.error()};
    }
    return {ToolOutcome::Installed, {}};
}

Status TUpdateTool::verifyContent(Qt::CaseSensitivity letterCase) {
    const QString& code = FUpdateItem.Code();
    if (code.isEmpty())
        return {};
    QString file = FTempFileName;
    // For a package, the MD5 belongs to its entry named by FileName, not to the archive, so the
    // package is unpacked first.
    if (FUpdateItem.Zip()) {
        if (const Result<QStringList> files = extractPackage(); !files)
            return fail(files.error());
        QString name = FUpdateItem.FileName();
        file = FExtractPath + name.replace(u'\\', u'/');
        if (!QFileInfo(file).isFile())
            return fail(QStringLiteral("the package holds no %1").arg(FUpdateItem.FileName()));
    }
    // The digest the transfer computed saves reading a plain file once more.
    const bool same = !FUpdateItem.Zip() && !fetchedMd5_.isEmpty()
                          ? fetchedMd5_.compare(code, letterCase) == 0
                          : sameDigest(file, code, letterCase);
    if (!same)
        return fail(QStringLiteral("the content of %1 does not have the MD5 %2")
                        .arg(FUpdateItem.FileName(), code));
    return {};
}

Result<QStringList> TUpdateTool::extractPackage() {
    // Later calls rebuild the full paths from the recorded entries, so Setup after verifyContent
    // reuses the same extraction.
    if (extractedDone_) {
        QStringList files;
        for (const QString& name : extracted_)
            files.append(FExtractPath + name);
        return files;
    }
    // A UUID-named folder under the system temporary path, marked as owned so that the destructor
    // may remove it.
    FExtractPath =
        QDir::tempPath() + u'/' + QUuid::createUuid().toString(QUuid::Id128).toUpper() + u'/';
    ownsExtractPath_ = true;
    const Result<UnzipReport> report = UnzipToDir(FTempFileName, FExtractPath);
    if (!report)
        return fail(
            QStringLiteral("cannot unpack %1: %2").arg(FUpdateItem.FileName(), report.error()));
    for (const SkippedEntry& skipped : report->skipped)
        qCWarning(lcUpdateTool).noquote()
            << FUpdateItem.FileName() << "entry" << skipped.name << "skipped:" << skipped.reason;
    // Only entries that were actually written are recorded, so skipped unsafe names never reach
    // Setup; the recursive call returns their paths through the branch above.
    extracted_ = report->written;
    extractedDone_ = true;
    return extractPackage();
}

Result<QStringList> TUpdateTool::ExtractFiles() {
    if (FUpdateItem.Zip())
        return extractPackage();
    // A plain file is not copied: its extraction path is the temporary file's own folder, and the
    // list holds the temporary file itself.
    FExtractPath = QFileInfo(FTempFileName).absolutePath() + u'/';
    return QStringList{FTempFileName};
}

namespace {

// A copy beside the target first, then moved into its place: a copy that fails leaves the old
// file as it was.
Status installCopy(const QString& source, const QString& destination) {
    // Example: the target "C:/g/a.dll" is first copied to "C:/g/a.dll.qor-new"; a stale file of
    // that name is removed first because QFile::copy does not overwrite.
    const QString partial = destination + QStringLiteral(".qor-new");
    QFile::remove(partial);
    if (!QFile::copy(source, partial)) {
        QFile::remove(partial);
        return fail(QStringLiteral("cannot write %1").arg(destination));
    }
    if (const std::string error =
            platform::replaceFile(partial.toStdString(), destination.toStdString());
        !error.empty()) {
        QFile::remove(partial);
        return fail(QStringLiteral("cannot replace %1: %2")
                        .arg(destination, QString::fromStdString(error)));
    }
    return {};
}

} // namespace

Status TUpdateTool::Setup() {
    // Nothing fetched means nothing to install, and that counts as success.
    if (!FFileISOk || !QFileInfo::exists(FTempFileName))
        return {};
    const Result<QString> target = FullPath();
    if (!target)
        return fail(target.error());
    if (!QDir().mkpath(*target))
        return fail(QStringLiteral("cannot create the folder %1").arg(*target));
    if (!FUpdateItem.Zip()) {
        const Result<QString> full = FullName();
        if (!full)
            return fail(full.error());
        return installCopy(FTempFileName, *full);
    }
    if (const Result<QStringList> files = extractPackage(); !files)
        return fail(files.error());
    // The first failure stops the loop, leaving earlier entries installed and later ones not.
    for (const QString& name : extracted_) {
        const QString destination = *target + name;
        const QString source = FExtractPath + name;
        if (!QFileInfo::exists(source))
            continue;
        if (!QDir().mkpath(QFileInfo(destination).path()))
            return fail(QStringLiteral("cannot write %1").arg(destination));
        if (const Status installed = installCopy(source, destination); !installed)
            return installed;
        // Each installed source is removed at once and the folder afterwards, so a second Setup
        // finds no sources and installs nothing.
        QFile::remove(source);
    }
    QDir(FExtractPath).removeRecursively();
    return {};
}

} // namespace qor
