// Required-file entries of a .dat file: a 408-byte header, then the file's bytes.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

namespace qor {

struct RequiredFileHeader {
    static constexpr int kSize = 408;
    static constexpr int kTextCapacity = 200;

    QString dir;  // relative to the game directory; a leading "$" means the resource folder
    QString name; // only its last path component is used
    bool compressed = false;
    bool overwrite = false;
    quint32 size = 0; // data length as stored

    static RequiredFileHeader parse(QByteArrayView header);
    // The 408 bytes; fails when the directory or the name has no ANSI form or is too long.
    Result<QByteArray> encode() const;
};

struct RequiredFileEntry {
    RequiredFileHeader header;
    qint64 dataOffset = 0;
};

// The entries between `start` and `end` (where the configuration tail begins). Fails when a
// header or its data runs past `end`.
Result<QList<RequiredFileEntry>> listRequiredFiles(QIODevice& dat, qint64 start, qint64 end);

} // namespace qor
