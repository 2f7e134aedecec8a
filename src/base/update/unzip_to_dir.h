// Extraction of zip archives into a folder. Entries that would land outside the folder (an
// absolute name, a drive, a ".." part with either slash) are skipped and reported; names
// without the UTF-8 flag are in the ANSI code page; existing files are always replaced, each
// only once its new content is complete.
#pragma once

#include "common/result.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qor {

struct UnzipProgress {
    qsizetype entry = 0;      // index of the entry being written
    qsizetype entryCount = 0; // entries in the archive
    QString name;             // its name relative to the destination
    qint64 done = 0;          // bytes of this file written so far
    qint64 total = 0;         // its size
};
using UnzipProgressFn = std::function<void(const UnzipProgress&)>;

struct SkippedEntry {
    QString name;
    QString reason;
};

struct UnzipReport {
    QStringList written;         // files, relative to the destination, in archive order
    QList<SkippedEntry> skipped; // entries refused because of their names
};

// Fails when the archive cannot be opened, or when an entry cannot be read (damaged data, an
// unsupported method, a password) or written; files completed before that stay.
Result<UnzipReport> UnzipToDir(const QString& zipFile, const QString& destDir,
                               const UnzipProgressFn& progress = {});
// The same for an archive held in memory.
Result<UnzipReport> unzipBufferToDir(QByteArrayView archive, const QString& destDir,
                                     const UnzipProgressFn& progress = {});

// A new name beside `target` for the content that will replace it.
QString unpackTempPath(const QString& target);
// rw-r--r--, with the execute bits when the entry's Unix mode has any.
QFile::Permissions unpackedPermissions(quint32 unixMode);

// Why an entry name may not be written under a destination, or an empty text.
QString unsafeEntryReason(QStringView name);

} // namespace qor
