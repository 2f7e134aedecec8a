// The central directory of a zip archive read from the archive's last bytes alone, so that a
// client can be checked against a package it has not downloaded, and single entries fetched by
// byte range. Anything that does not add up (entries overlapping each other or the directory,
// sizes beyond the archive, a ZIP64 record that disagrees, several disks, encryption, a method
// other than stored or deflated, a name given twice) fails: the caller then fetches the whole
// archive instead of trusting the directory.
#pragma once

#include "common/result.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace qor {

struct ZipDirectoryEntry {
    QString name; // as the unpacking reads it: UTF-8 with the flag, else the ANSI code page
    bool folder = false;
    quint16 method = 0; // 0 stored, 8 deflated
    quint32 crc = 0;
    qint64 packedSize = 0;
    qint64 size = 0;
    qint64 headerOffset = 0; // of the local header
    qint64 rangeEnd = 0;     // where the next entry or the directory begins
    quint32 unixMode = 0;    // permission bits when the archive was made on Unix, else 0
    int nameBytes = 0;       // the stored name's length

    // The bytes that hold the entry: local header, data and any data descriptor.
    qint64 rangeBytes() const { return rangeEnd - headerOffset; }
};

struct ZipDirectoryPlace {
    qint64 offset = 0;
    qint64 size = 0;
    qint64 entries = 0;
};

// The end records are searched in `tail`, the archive's bytes from `tailOffset` to its end
// (`archiveSize`). Fails when they are missing or doubtful.
Result<ZipDirectoryPlace> locateZipDirectory(QByteArrayView tail, qint64 tailOffset,
                                             qint64 archiveSize);

// The entries of the directory's bytes, in directory order.
Result<QList<ZipDirectoryEntry>> readZipDirectory(QByteArrayView directory,
                                                  const ZipDirectoryPlace& place);

} // namespace qor
