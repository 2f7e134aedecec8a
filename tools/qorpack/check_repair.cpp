// qorpack check repair: the repair button's check of an installed client against the full
// package's central directory, and its fetch of what is damaged, without a window. It stops
// where the launcher would download the whole package instead, and says why.
#include "command.h"
#include "headless_directory.h"

#include "model/t_server_info.h"
#include "net/http_access.h"
#include "update/modify_exe_file_name.h"
#include "update/package_repair.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace qor::pack {

namespace {

// Maps an entry's installed state to its JSON text. Differs leaves the switch and takes the text
// after it, so any value besides Ok and Missing prints "differs".
const char* stateName(InstalledState state) {
    switch (state) {
    case InstalledState::Ok:
        return "ok";
    case InstalledState::Missing:
        return "missing";
    case InstalledState::Differs:
        break;
    }
    return "differs";
}

// Only Repaired, Intact and FullDownload have texts of their own. Failed and Stopped leave the
// switch and print "failed", as does any other value.
const char* outcomeName(RepairOutcome outcome) {
    switch (outcome) {
    case RepairOutcome::Repaired:
        return "repaired";
    case RepairOutcome::Intact:
        return "intact";
    case RepairOutcome::FullDownload:
        return "full-download";
    case RepairOutcome::Failed:
    case RepairOutcome::Stopped:
        break;
    }
    return "failed";
}

// Flushes after every line so that a reader of stdout gets each event as soon as it is written,
// not only when the process ends.
void printLine(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// Prints one entry event per checked entry, in report order, then one result event whose "checked"
// is the number of entries. The exit status is kOk only for Repaired or Intact, so a FullDownload
// verdict still exits with kFailed.
int result(const RepairReport& report) {
    for (const RepairedEntry& entry : report.entries)
        printLine("{\"event\":\"entry\",\"path\":" + jsonText(entry.path) + ",\"state\":\"" +
                  stateName(entry.state) + "\"}\n");
    printLine("{\"event\":\"result\",\"checked\":" + QByteArray::number(report.entries.size()) +
              ",\"fetched_files\":" + QByteArray::number(report.fetchedFiles) +
              ",\"fetched_bytes\":" + QByteArray::number(report.fetchedBytes) + ",\"outcome\":\"" +
              outcomeName(report.outcome) + "\",\"reason\":" + jsonText(report.reason) + "}\n");
    return report.outcome == RepairOutcome::Repaired || report.outcome == RepairOutcome::Intact
               ? kOk
               : kFailed;
}

// Reports a stop reached before any check ran. The report holds no entries, so no entry events are
// printed and "checked" is 0.
int failed(RepairOutcome outcome, const QString& reason) {
    RepairReport report;
    report.outcome = outcome;
    report.reason = reason;
    return result(report);
}

} // namespace

int checkRepair(const CommandLine& line) {
    const Result<QHash<QString, QString>> options = parseOptions(line.args);
    if (!options)
        return line.usageError(options.error());
    // Any option other than --dat and --game-dir is refused before the two required ones are
    // looked for.
    for (auto it = options->begin(); it != options->end(); ++it)
        if (it.key() != u"dat" && it.key() != u"game-dir")
            return line.usageError(QStringLiteral("check repair takes no --%1").arg(it.key()));
    if (!options->contains("dat") || !options->contains("game-dir"))
        return line.usageError(QStringLiteral("check repair needs --dat and --game-dir"));
    int status = kOk;
    // On failure readDat leaves its exit status in status, and that status is returned unchanged.
    const std::optional<DatFileInfo> dat = readDat(options->value("dat"), &status);
    if (!dat)
        return status;
    // The trailing slash lets file names be appended directly, as with the client's program name
    // below.
    const QString gameDir = QDir(options->value("game-dir")).absolutePath() + u'/';

    // The full package's address is the edition information's.
    HeadlessDirectory directory(*dat);
    // Only the edition information is retrieved, not the server list. Its error text becomes the
    // reason of the failed result.
    if (const Status edition = directory.retrieveEdition(); !edition)
        return failed(RepairOutcome::Failed, edition.error());
    const QString url = directory.info().FFirstDir;
    if (url.isEmpty())
        return failed(RepairOutcome::Failed,
                      QStringLiteral("the edition information names no full client package"));
    // As in the launcher: without an installed client the package is downloaded whole.
    if (!QFileInfo::exists(gameDir + clientExeName(false)))
        return failed(RepairOutcome::FullDownload,
                      QStringLiteral("no client is installed in %1").arg(gameDir));

    HttpAccess http;
    // Both counters start at zero and are handed to the monitor along with the callback. The
    // callback writes to stderr so that stdout carries only JSON events. Phases other than
    // Checking and Fetching print nothing.
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    const RepairMonitor monitor{[](RepairPhase phase, int files, qint64 bytes) {
                                    if (phase == RepairPhase::Checking)
                                        std::fprintf(stderr, "qorpack: checking %d files\n", files);
                                    else if (phase == RepairPhase::Fetching)
                                        std::fprintf(stderr,
                                                     "qorpack: fetching %d files, %lld bytes\n",
                                                     files, static_cast<long long>(bytes));
                                },
                                done, total};
    // The report the repair returns is printed and sets the exit status, the same way as for the
    // early stops above.
    return result(repairFromPackage(http, {QUrl(url), gameDir, {}, nullptr}, monitor));
}

} // namespace qor::pack
