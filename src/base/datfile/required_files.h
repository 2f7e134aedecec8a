// Required-file entries of a .dat file: a 408-byte header, then the file's bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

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
    // False when a text has no ANSI form or exceeds the capacity.
    bool encode(QByteArray& header) const;
};

struct RequiredFileEntry {
    RequiredFileHeader header;
    qint64 dataOffset = 0;
};

// The entries between `start` and `end` (where the configuration tail begins). Fails with
// `error` set when a header or its data runs past `end`.
std::optional<QList<RequiredFileEntry>> listRequiredFiles(QIODevice& dat, qint64 start, qint64 end,
                                                          QString* error);

} // namespace qor
