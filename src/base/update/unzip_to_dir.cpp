/*
 * Unpacks a zip archive, from a file or from bytes in memory, into a destination folder through
 * libzip. Each entry name is decoded and checked by unsafeEntryReason; unsafe names are listed as
 * skipped, and the others are cleaned and get their folders. Each file is streamed in chunks into
 * a temporary sibling that then replaces the target, with progress after every chunk. The first
 * read, write or folder failure ends the whole unpack, and the report of written relative names is
 * returned only on success.
 */
#include "update/unzip_to_dir.h"

#include "codec/ansi_text.h"
#include "platform.h"
#include "update/zip_handles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <zip.h>

#include <cstring>
#include <memory>

namespace qor {

namespace {

constexpr qint64 kChunk = 256 * 1024;

using Archive = ZipArchive;
using Entry = ZipEntryFile;

QString errorText(int code) {
    zip_error_t error;
    // Turns a libzip error code, as zip_open reports it, into its message; the struct is finished
    // afterwards to free what zip_error_strerror built.
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString archiveError(zip_t* archive) {
    return QString::fromUtf8(zip_strerror(archive));
}

bool isDirectoryName(QStringView name) {
    return name.endsWith(u'/') || name.endsWith(u'\\');
}

// Execute bits only where the archive was made on a Unix system and says so.
QFile::Permissions permissionsFor(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    const bool madeOnUnix =
        zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX;
    // The Unix mode lies in the high 16 bits of the external attributes; archives from other
    // systems get no execute bits.
    return unpackedPermissions(madeOnUnix ? attributes >> 16 : 0);
}

// Into a temporary file beside the target, which then replaces it: a damaged entry leaves the
// old file as it was. No flush to the disk per file: an update writes thousands of them.
Status writeEntry(zip_t* archive, zip_uint64_t index, const QString& path, UnzipProgress& at,
                  const UnzipProgressFn& progress, char* buffer) {
    const Entry entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return fail(QStringLiteral("cannot read %1 in the archive: %2")
                        .arg(at.name, archiveError(archive)));
    // A plain file, not a QTemporaryFile: on Windows that keeps a handle that stops the move.
    QFile file(unpackTempPath(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    // Until it is dismissed, the guard deletes the temporary file on every failure path.
    auto leftOver = qScopeGuard([&file] { file.remove(); });
    // A first report with no bytes done, so an empty entry still shows in the progress.
    if (progress)
        progress(at);
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), buffer, kChunk);
        if (n < 0)
            return fail(QStringLiteral("cannot read %1 in the archive: %2")
                            .arg(at.name, QString::fromUtf8(zip_file_strerror(entry.get()))));
        if (n == 0)
            break;
        if (file.write(buffer, n) != n)
            return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        at.done += n;
        if (progress)
            progress(at);
    }
    // Flushing before close brings out a write error, since close reports none.
    if (!file.flush())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    file.close();
    file.setPermissions(permissionsFor(archive, index));
    if (const std::string error =
            platform::replaceFile(file.fileName().toStdString(), path.toStdString());
        !error.empty())
        return fail(
            QStringLiteral("cannot replace %1: %2").arg(path, QString::fromStdString(error)));
    leftOver.dismiss();
    return {};
}

// Paths are joined as text under the absolute destination: QDir would take an entry name that
// begins with ":" for a resource path and use it as it stands, in the working folder.
Result<UnzipReport> unzip(zip_t* archive, const QString& destDir, const UnzipProgressFn& progress) {
    // A relative destination is made absolute once, against the working folder, so every entry
    // path starts from the same root.
    const QString root = QDir(destDir).absolutePath();
    if (!QDir().mkpath(root))
        return fail(QStringLiteral("cannot create the folder %1").arg(root));
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    const std::unique_ptr<char[]> buffer(new char[kChunk]);
    UnzipReport report;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const QString name = zipEntryName(archive, index);
        // Names are checked before cleaning, so "a/../b", which cleanPath would fold into "b", is
        // still refused.
        if (const QString reason = unsafeEntryReason(name); !reason.isEmpty()) {
            report.skipped.append({name, reason});
            continue;
        }
        QString relative = name;
        relative.replace(u'\\', u'/');
        relative = QDir::cleanPath(relative);
        const QString path = root + QLatin1Char('/') + relative;
        // A directory entry creates its own folder and a file creates its parent, so files listed
        // before or without their folders still land.
        const QString folder = isDirectoryName(name) ? path : QFileInfo(path).path();
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("cannot create the folder %1").arg(folder));
        if (isDirectoryName(name))
            continue;
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Example: the third of ten entries, "data/a.txt", starts with index 2, count 10 and both
        // byte counts 0 until zip_stat gives its size.
        UnzipProgress at{i, count, relative, 0, 0};
        if (zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
            at.total = static_cast<qint64>(stat.size);
        if (const Status written = writeEntry(archive, index, path, at, progress, buffer.get());
            !written)
            return fail(written.error());
        report.written.append(relative);
    }
    return report;
}

} // namespace

// With the UTF-8 flag libzip's strict reading returns the stored bytes; without it, it turns
// them from code page 437 into something else unless they are plain ASCII.
QString zipEntryName(zip_t* archive, zip_uint64_t index) {
    // The strict name differs from the stored bytes only when libzip recoded them from code page
    // 437; then the raw bytes go to fromAnsi instead.
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    const char* strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
    // A name libzip cannot give comes back empty, and unsafeEntryReason refuses it.
    if (!raw || !strict)
        return {};
    return std::strcmp(raw, strict) == 0 ? QString::fromUtf8(raw) : fromAnsi(raw);
}

QString unpackTempPath(const QString& target) {
    // The random base-36 name sits in the target's own folder, so the replace stays on one volume;
    // NewOnly in writeEntry refuses a name that already exists.
    return QFileInfo(target).absolutePath() + QStringLiteral("/.qor-unzip-") +
           QString::number(QRandomGenerator::global()->generate64(), 36);
}

QFile::Permissions unpackedPermissions(quint32 unixMode) {
    // Read for all and write for the owner; any execute bit adds execute for all three, so mode
    // 0644 stays without it and 0755 gains it.
    QFile::Permissions permissions =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (unixMode & 0111)
        permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    return permissions;
}

QString unsafeEntryReason(QStringView name) {
    if (name.isEmpty())
        return QStringLiteral("the entry has no name");
    if (name.startsWith(u'/') || name.startsWith(u'\\'))
        return QStringLiteral("the name is absolute");
    // A letter followed by a colon, as in "C:x", counts as a drive; the ASCII check keeps letters
    // of other scripts out.
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter() && name[0].unicode() < 128)
        return QStringLiteral("the name has a drive");
    // Both separators are split, so "a\..\b" is refused too, while a piece such as "..." passes.
    for (QStringView part : name.split(u'/'))
        for (QStringView piece : part.split(u'\\'))
            if (piece == u"..")
                return QStringLiteral("the name climbs out with \"..\"");
    return {};
}

Result<UnzipReport> UnzipToDir(const QString& zipFile, const QString& destDir,
                               const UnzipProgressFn& progress) {
    int code = 0;
    const Archive archive(zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &code));
    if (!archive)
        return fail(QStringLiteral("cannot open the archive %1: %2").arg(zipFile, errorText(code)));
    return unzip(archive.get(), destDir, progress);
}

Result<UnzipReport> unzipBufferToDir(QByteArrayView bytes, const QString& destDir,
                                     const UnzipProgressFn& progress) {
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0, libzip neither copies nor frees the bytes, so they must stay valid until the
    // unzip below returns.
    zip_source_t* source =
        zip_source_buffer_create(bytes.data(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return fail(QStringLiteral("cannot read the archive: %1").arg(text));
    }
    const Archive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        // When opening fails, the source still belongs to the caller; on success the archive owns
        // it.
        zip_source_free(source);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return fail(QStringLiteral("cannot open the archive: %1").arg(text));
    }
    zip_error_fini(&error);
    return unzip(archive.get(), destDir, progress);
}

} // namespace qor
