/*
 * Writes the required files listed in a .dat into the game directory. run opens the .dat, reads
 * its list through readDatFile and, when the list is not empty, brackets ReleaseRequiredFiles with
 * two status lines. Each entry is resolved to a path inside the game directory, written through a
 * temporary file, and unpacked in place when it ends in ".zip". A failing entry is recorded in its
 * outcome and logged, and the remaining entries are still processed; the returned list has one
 * outcome per entry, in the list's order.
 */
#include "launch/required_files_release.h"

#include "codec/zlib_stream.h"
#include "common/status_line.h"
#include "common/texts.h"
#include "datfile/dat_file.h"
#include "update/unzip_to_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <memory>

namespace qor {

namespace {

Q_LOGGING_CATEGORY(lcRequired, "qor.launch")

constexpr qint64 kChunk = 256 * 1024;

// The last path component of a stored name: what follows the last "\", "/" or drive colon.
QString lastComponent(const QString& name) {
    // Drive colons count as separators too, so "C:x.dll" and "a\b/c.dll" give "x.dll" and "c.dll".
    // When none is found, cut stays -1 and the whole name is kept.
    qsizetype cut = -1;
    for (const QChar separator : {u'\\', u'/', u':'})
        cut = std::max(cut, name.lastIndexOf(separator));
    return name.mid(cut + 1);
}

// Where an entry goes, relative to the game directory: its directory ("$" standing for the
// resource folder) and the last component of its name, with separators collapsed. Fails when the
// result would not be a file inside the game directory.
Result<QString> relativeTarget(const RequiredFileHeader& header, const QString& resFolder) {
    // Only the name's last component is kept, but the directory may still hold "..", which the
    // cleaned path catches. Example: dir "$\img", folder "res" and name "..\x.bmp" give
    // "res/\img/x.bmp", then "res//img/x.bmp", then "res/img/x.bmp".
    QString dir = header.dir;
    if (dir.startsWith(u'$'))
        dir = resFolder + u'/' + dir.mid(1);
    const QString name = lastComponent(header.name);
    if (name.isEmpty() || name == u"." || name == u"..")
        return fail(QStringLiteral("the file name \"%1\" names no file").arg(header.name));
    QString relative = dir + u'/' + name;
    relative.replace(u'\\', u'/');
    // Leading slashes are stripped so that a rooted directory is taken as relative to the game
    // directory.
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    relative = QDir::cleanPath(relative);
    // After cleaning, any remaining climb shows as a leading "..": "a/../../x" becomes "../x" and
    // is refused.
    if (relative == u".." || relative.startsWith(u"../"))
        return fail(QStringLiteral("the directory \"%1\" climbs out of the game directory")
                        .arg(header.dir));
    return relative;
}

Status copyBytes(QIODevice& in, qint64 length, QIODevice& out) {
    const std::unique_ptr<char[]> chunk(new char[kChunk]);
    while (length > 0) {
        // A read of zero or less means the .dat ended early or failed, and stopping here keeps the
        // loop from spinning forever.
        const qint64 n = in.read(chunk.get(), std::min(length, kChunk));
        if (n <= 0)
            return fail(QStringLiteral("cannot read the data from the .dat"));
        if (out.write(chunk.get(), n) != n)
            return fail(QStringLiteral("cannot write: %1").arg(out.errorString()));
        length -= n;
    }
    return {};
}

// The new content goes to a temporary file beside the target, which replaces the target only
// once it is complete: bad data or a full disk leave an existing file as it was.
Status writeEntry(QIODevice& dat, const RequiredFileEntry& entry, const QString& target) {
    // Seeking for each entry makes each write independent of where the previous copy left the
    // device position.
    if (!dat.seek(entry.dataOffset))
        return fail(QStringLiteral("cannot read the data from the .dat"));
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write: %1").arg(file.errorString()));
    const Status copied = entry.header.compressed ? zlibInflate(dat, entry.header.size, file)
                                                  : copyBytes(dat, entry.header.size, file);
    if (!copied)
        return copied;
    if (!file.commit())
        return fail(QStringLiteral("cannot replace the file: %1").arg(file.errorString()));
    return {};
}

RequiredFileOutcome release(QIODevice& dat, const RequiredFileEntry& entry, const QString& root,
                            const QString& resFolder) {
    const RequiredFileHeader& header = entry.header;
    // The target is filled in as soon as it resolves, so an outcome that fails later still names
    // the file.
    RequiredFileOutcome outcome{header.dir, header.name, QString(), false, QString(), {}};
    const Result<QString> relative = relativeTarget(header, resFolder);
    if (relative)
        outcome.target = *relative;
    // An empty entry is checked before a bad path, so that reason wins when both apply.
    if (header.size == 0) {
        outcome.reason = QStringLiteral("the entry holds no data");
        return outcome;
    }
    if (!relative) {
        outcome.reason = relative.error();
        return outcome;
    }
    const QString target = root + u'/' + *relative;
    const QString folder = QFileInfo(target).path();
    if (!QDir().mkpath(folder)) {
        outcome.reason = QStringLiteral("cannot create the folder %1").arg(folder);
        return outcome;
    }
    // An entry without the overwrite flag only creates missing files; an existing file is left as
    // it is and reported as not written.
    if (QFileInfo::exists(target) && !header.overwrite) {
        outcome.reason = QStringLiteral("the file exists and the entry does not overwrite it");
        return outcome;
    }
    if (const Status written = writeEntry(dat, entry, target); !written) {
        outcome.reason = written.error();
        return outcome;
    }
    outcome.written = true;
    // Exactly ".zip": a ".ZIP" file stays packed.
    if (target.endsWith(u".zip")) {
        // The archive is unpacked into its own folder and kept. An unpack failure or a skipped
        // member becomes a note, while written stays true.
        const Result<UnzipReport> unpacked = UnzipToDir(target, folder);
        if (!unpacked)
            outcome.notes.append(unpacked.error());
        else
            for (const SkippedEntry& skipped : unpacked->skipped)
                outcome.notes.append(QStringLiteral("%1 in the archive was skipped: %2")
                                         .arg(skipped.name, skipped.reason));
    }
    return outcome;
}

} // namespace

QList<RequiredFileOutcome> ReleaseRequiredFiles(QIODevice& dat,
                                                const QList<RequiredFileEntry>& entries,
                                                const RequiredFilesPlace& place) {
    // Joined as text under the absolute folder: QDir would take a name beginning with ":" for a
    // resource path.
    const QString root = QDir(place.gameDir).absolutePath();
    QList<RequiredFileOutcome> outcomes;
    // Entries are independent: a failure in one is logged and the loop goes on.
    for (const RequiredFileEntry& entry : entries) {
        outcomes.append(release(dat, entry, root, place.resFolder));
        const RequiredFileOutcome& outcome = outcomes.last();
        if (!outcome.written)
            qCInfo(lcRequired).noquote() << "required file" << outcome.dir << outcome.name
                                         << "not written:" << outcome.reason;
        for (const QString& note : outcome.notes)
            qCWarning(lcRequired).noquote() << "required file" << outcome.target << ":" << note;
    }
    return outcomes;
}

Result<QList<RequiredFileOutcome>> RequiredFilesRelease::run(const QString& datPath,
                                                             std::optional<ExeForm> form,
                                                             const RequiredFilesPlace& place) {
    QFile file(datPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open %1: %2").arg(datPath, file.errorString()));
    const Result<DatFileInfo> info = readDatFile(file, form);
    if (!info)
        return fail(QStringLiteral("%1: %2").arg(datPath, info.error()));
    // An empty list returns at once, so no status line appears when there is nothing to release.
    if (info->required.isEmpty())
        return QList<RequiredFileOutcome>();
    status_.Print(mtNormal, texts::kReleasingRequiredFiles.toString());
    QList<RequiredFileOutcome> outcomes = ReleaseRequiredFiles(file, info->required, place);
    status_.Print(mtNormal, texts::kRequiredFilesReleased.toString());
    return outcomes;
}

} // namespace qor
