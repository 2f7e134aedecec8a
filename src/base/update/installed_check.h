// Compares the files of an installed client with what a package says they hold: the size
// first, then the CRC-32 over the file, on several threads (reading and checksumming a large
// client is the slow part of a repair).
#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace qor {

struct InstalledFile {
    QString path; // absolute
    qint64 size = 0;
    quint32 crc = 0;
    bool presenceOnly = false; // a file the launcher rewrites: being there is enough
    QString renamedTo;         // also good when this file holds the content instead
};

enum class InstalledState { Ok, Missing, Differs };

// One state per file, in order. `checked` counts the files done; once `stopped` says so the
// check ends early (the files not reached are then Missing).
QList<InstalledState> checkInstalled(const QList<InstalledFile>& files,
                                     std::atomic<qint64>& checked,
                                     const std::function<bool()>& stopped);

// The CRC-32 of the file's bytes; nothing when it cannot be read whole.
std::optional<quint32> fileCrc32(const QString& path);

} // namespace qor
