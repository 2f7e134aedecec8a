// Repair from the full client package without downloading it: the package's central directory
// is fetched by byte range, every file it names is compared with the installed one, and only
// the entries that are missing or differ are fetched by range, checked and installed. Whenever
// that cannot be trusted (no ranges, no validator, not a zip, a doubtful directory, a package
// that changed meanwhile) the outcome asks for the full download instead.
#pragma once

#include "update/installed_check.h"
#include "update/resumable_transfer.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>

namespace qor {

class HttpAccess;
class HttpCancel;

enum class RepairOutcome {
    Repaired,     // entries were fetched and the client now matches the package
    Intact,       // nothing needed fetching
    FullDownload, // this way cannot be trusted: fetch the whole package (reason says why)
    Failed,       // a fetch or an install failed (reason says which)
    Stopped,
};

enum class RepairPhase { Directory, Checking, Fetching };

struct RepairedEntry {
    QString path; // relative to the game directory
    InstalledState state = InstalledState::Ok;
};

struct RepairReport {
    RepairOutcome outcome = RepairOutcome::Failed;
    QString reason;
    QList<RepairedEntry> entries; // every file entry checked, in directory order
    int fetchedFiles = 0;
    qint64 fetchedBytes = 0; // every byte received, the directory's included
};

struct RepairRequest {
    QUrl url;
    QString gameDir; // ending with a separator
    TransferOptions options;
    HttpCancel* cancel = nullptr;
};

// What the window shows: the phase (with the files and bytes to fetch once they are known),
// and the counters of the running phase (files checked of all while checking, bytes received
// of all while fetching).
struct RepairMonitor {
    std::function<void(RepairPhase phase, int files, qint64 bytes)> phase;
    std::atomic<qint64>& done;
    std::atomic<qint64>& total;
};

RepairReport repairFromPackage(HttpAccess& http, const RepairRequest& request,
                               const RepairMonitor& monitor);

// The package's name for a file the launcher itself rewrites after an install or at every
// start: its content is the launcher's, so only its presence is checked.
bool launcherOwnedFile(const QString& relativePath);

} // namespace qor
