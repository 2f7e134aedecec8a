/*
 * Repairs an installed client from its ZIP package using byte ranges. run() fetches the package's
 * tail, finds and reads the central directory, checks each listed file on disk, then fetches only
 * the entries that are missing or differ. Each entry goes through an EntrySink that replaces its
 * target once it checks out. Every request after the first carries If-Range with the tail's
 * validator. Any sign that an answer comes from another version ends the repair with FullDownload,
 * so no versions are mixed. The monitor's counters are reset at each phase: they count files while
 * checking and bytes while fetching.
 */
#include "update/package_repair.h"

#include "net/http_access.h"
#include "net/http_cancel.h"
#include "net/http_response.h"
#include "update/download_log.h"
#include "update/entry_fetch.h"
#include "update/modify_exe_file_name.h"
#include "update/unzip_to_dir.h"
#include "update/version_record.h"
#include "update/zip_directory.h"

#include <QDir>

namespace qor {

namespace {

// The end record with the longest comment, and the ZIP64 records before it.
constexpr qint64 kTailBytes = 128 * 1024;
// A directory this large names millions of files: no client package.
constexpr qint64 kLargestDirectory = 256 << 20;
// An entry cut off mid-answer gets one more try; an entry that arrived whole is never fetched
// again.
constexpr int kAttemptsPerEntry = 2;

// A part of the package kept in memory: the answer must be the 206 asked for.
class PartBuffer final : public IHttpBodySink {
public:
    // write() fails as soon as more than `limit` bytes would be kept, so an answer longer than the
    // part asked for is not buffered.
    PartBuffer(qint64 limit, std::atomic<qint64>& received) : limit_(limit), received_(received) {}

    Status begin(const HttpHead& head) override {
        status = head.status;
        validator = validatorOf(head);
        // The status is recorded before failing, so fetchPart can tell a 200 or 416 apart from
        // other failures.
        if (status != 206)
            return fail(QStringLiteral("HTTP %1").arg(status));
        const std::optional<ContentRange> parsed = parseContentRange(head.header("Content-Range"));
        if (!parsed || parsed->first < 0 || parsed->total < 0)
            return fail(QStringLiteral("a part without a usable Content-Range"));
        range = *parsed;
        return {};
    }
    Status write(QByteArrayView piece) override {
        received_ += piece.size();
        if (bytes.size() + piece.size() > limit_)
            return fail(QStringLiteral("more bytes than asked"));
        bytes.append(piece);
        return {};
    }
    // Content-Range bounds are inclusive: bytes 100-199 is 100 bytes.
    bool whole() const { return bytes.size() == range.last - range.first + 1; }

    int status = 0;
    QByteArray validator;
    ContentRange range;
    QByteArray bytes;

private:
    qint64 limit_;
    std::atomic<qint64>& received_;
};

class Repair {
public:
    Repair(HttpAccess& http, const RepairRequest& request, const RepairMonitor& monitor)
        : http_(http), request_(request), monitor_(monitor) {}

    RepairReport run() {
        announce(RepairPhase::Directory, 0, 0);
        if (!readDirectory())
            return report_;
        checkFiles();
        if (stopped())
            return end(RepairOutcome::Stopped, QStringLiteral("stopped"));
        fetchDamaged();
        return report_;
    }

private:
    bool stopped() const { return request_.cancel && request_.cancel->isCancelled(); }

    HttpRequest rangeRequest(qint64 first, qint64 last) const {
        HttpRequest request;
        request.url = request_.url;
        request.timeouts = {request_.options.timeouts.connectMs, request_.options.timeouts.stallMs,
                            0};
        request.maxRedirects = request_.options.maxRedirects;
        request.cancel = request_.cancel;
        request.wait = HttpWait::AllEvents;
        request.header("Accept-Encoding", "identity");
        if (!request_.options.userAgent.isEmpty())
            request.header("User-Agent", request_.options.userAgent);
        // A negative `first` asks for a suffix: -131072 becomes "bytes=-131072", the last 128 KiB
        // whatever the package's size.
        request.header("Range", first < 0 ? "bytes=-" + QByteArray::number(-first)
                                          : "bytes=" + QByteArray::number(first) + '-' +
                                                QByteArray::number(last));
        // The first request has no validator yet; each later one carries it, so by If-Range a
        // changed package answers with the whole body (200) instead of a part.
        if (!version_.validator.isEmpty())
            request.header("If-Range", version_.validator);
        return request;
    }

    RepairReport& end(RepairOutcome outcome, const QString& reason) {
        report_.outcome = outcome;
        report_.reason = reason;
        // While fetching entries the window's counter is the one that counts their bytes.
        report_.fetchedBytes = received_.load() + (fetching_ ? monitor_.done.load() : 0);
        return report_;
    }

    // Sends the request; false (with the outcome set) when it gave no usable part.
    bool fetchPart(HttpRequest& request, PartBuffer& part, qint64 first) {
        request.sink = &part;
        const Result<HttpResponse> response = http_.send(request);
        if (stopped()) {
            end(RepairOutcome::Stopped, QStringLiteral("stopped"));
            return false;
        }
        // A 200 or 416 means the range was not served as asked; the empty or set validator decides
        // which reason is reported.
        if (part.status == 200 || part.status == 416) {
            end(RepairOutcome::FullDownload,
                version_.validator.isEmpty()
                    ? QStringLiteral("the package server does not answer byte ranges")
                    : QStringLiteral("the package changed since its directory was read"));
            return false;
        }
        if (!response || !part.whole()) {
            end(RepairOutcome::Failed,
                QStringLiteral("the package's directory could not be fetched: %1")
                    .arg(response ? QStringLiteral("the answer ended early") : response.error()));
            return false;
        }
        // The tail is fetched with `first` at -1, so its start is not compared. A part whose
        // validator is missing is accepted; a different one is not.
        if ((first >= 0 && part.range.first != first) ||
            (version_.size > 0 && part.range.total != version_.size) ||
            (!version_.validator.isEmpty() && !part.validator.isEmpty() &&
             part.validator != version_.validator)) {
            end(RepairOutcome::FullDownload,
                QStringLiteral("the package changed since its directory was read"));
            return false;
        }
        return true;
    }

    bool readDirectory() {
        HttpRequest tailRequest = rangeRequest(-kTailBytes, 0);
        PartBuffer tail(kTailBytes, received_);
        if (!fetchPart(tailRequest, tail, -1))
            return false;
        // The tail's validator and total become the version that every later part must match.
        version_ = {tail.validator, tail.range.total};
        if (version_.validator.isEmpty()) {
            end(RepairOutcome::FullDownload,
                QStringLiteral("the package server names no ETag or Last-Modified, so a change "
                               "of the package could not be noticed"));
            return false;
        }
        const Result<ZipDirectoryPlace> place =
            locateZipDirectory(tail.bytes, tail.range.first, version_.size);
        if (!place) {
            end(RepairOutcome::FullDownload, place.error());
            return false;
        }
        if (place->size > kLargestDirectory) {
            end(RepairOutcome::FullDownload,
                QStringLiteral("the package's directory is doubtful: %1 bytes").arg(place->size));
            return false;
        }
        QByteArray directory;
        // When the directory begins before the tail, the front is fetched and joined. For example,
        // a tail starting at 9,868,928 with the directory at 9,800,000 fetches 68,928 bytes more.
        if (place->offset < tail.range.first) {
            HttpRequest request = rangeRequest(place->offset, tail.range.first - 1);
            PartBuffer rest(tail.range.first - place->offset, received_);
            if (!fetchPart(request, rest, place->offset))
                return false;
            directory = rest.bytes + tail.bytes;
        } else {
            directory = tail.bytes.sliced(place->offset - tail.range.first);
        }
        // Truncating drops the end records and anything else after the directory.
        directory.truncate(place->size);
        Result<QList<ZipDirectoryEntry>> entries = readZipDirectory(directory, *place);
        if (!entries) {
            end(RepairOutcome::FullDownload, entries.error());
            return false;
        }
        entries_ = std::move(*entries);
        return true;
    }

    void checkFiles() {
        const QString root = QDir(request_.gameDir).absolutePath() + u'/';
        QList<InstalledFile> files;
        for (const ZipDirectoryEntry& entry : std::as_const(entries_)) {
            // A skipped name is neither checked nor fetched, and it does not appear in the report.
            if (const QString reason = unsafeEntryReason(entry.name); !reason.isEmpty()) {
                qCWarning(lcDownload, "repair: entry \"%s\" skipped: %s",
                          qUtf8Printable(entry.name), qUtf8Printable(reason));
                continue;
            }
            QString relative = entry.name;
            relative.replace(u'\\', u'/');
            relative = QDir::cleanPath(relative);
            // Folders are not checked; they are created in fetchDamaged, before any entry is
            // fetched.
            if (entry.folder) {
                folders_.append(root + relative);
                continue;
            }
            InstalledFile file{
                root + relative, entry.size, entry.crc, launcherOwnedFile(relative), {}};
            // The package's game executable, once installed, goes by the client's name.
            if (!relative.contains(u'/') && relative.endsWith(u".exe", Qt::CaseInsensitive))
                file.renamedTo = root + clientExeName(false);
            files.append(file);
            // checked_ keeps pointers into entries_, so entries_ must not change after this. Its
            // order matches `files`, and so matches the states.
            checked_.append({&entry, relative});
        }
        announce(RepairPhase::Checking, int(files.size()), 0);
        monitor_.total.store(files.size());
        const QList<InstalledState> states =
            checkInstalled(files, monitor_.done, [this] { return stopped(); });
        for (qsizetype i = 0; i < checked_.size(); ++i)
            report_.entries.append({checked_[i].second, states[i]});
    }

    void fetchDamaged() {
        const QString root = QDir(request_.gameDir).absolutePath() + u'/';
        QList<qsizetype> damaged;
        qint64 bytes = 0;
        for (qsizetype i = 0; i < report_.entries.size(); ++i)
            if (report_.entries[i].state != InstalledState::Ok) {
                damaged.append(i);
                // rangeBytes of each damaged entry adds up to the byte total shown while fetching.
                bytes += checked_[i].first->rangeBytes();
            }
        // Folders are made even when nothing is damaged, so an empty folder of the package exists
        // after an Intact result too.
        for (const QString& folder : std::as_const(folders_))
            QDir().mkpath(folder);
        if (damaged.isEmpty()) {
            end(RepairOutcome::Intact, QString());
            return;
        }
        announce(RepairPhase::Fetching, int(damaged.size()), bytes);
        monitor_.total.store(bytes);
        fetching_ = true;
        for (qsizetype i : std::as_const(damaged)) {
            const ZipDirectoryEntry& entry = *checked_[i].first;
            const QString target = root + checked_[i].second;
            Status fetched;
            for (int attempt = 0; attempt < kAttemptsPerEntry; ++attempt) {
                // A new sink on each attempt, since a sink begins at the local header and keeps
                // its counts and file.
                EntrySink sink(entry, target, version_, monitor_.done);
                HttpRequest request = rangeRequest(entry.headerOffset, entry.rangeEnd - 1);
                request.sink = &sink;
                const Result<HttpResponse> response = http_.send(request);
                if (stopped()) {
                    end(RepairOutcome::Stopped, QStringLiteral("stopped"));
                    return;
                }
                if (sink.packageChanged()) {
                    end(RepairOutcome::FullDownload,
                        QStringLiteral("the package changed since its directory was read"));
                    return;
                }
                // A whole entry is final, whatever its check says; a cut one is tried again.
                if (sink.complete()) {
                    // install's result is final: an entry that arrived whole but fails its check
                    // is not tried again.
                    fetched = sink.install();
                    break;
                }
                fetched =
                    fail(response ? QStringLiteral("the answer for %1 ended early").arg(entry.name)
                                  : response.error());
            }
            if (!fetched) {
                end(RepairOutcome::Failed, fetched.error());
                return;
            }
            ++report_.fetchedFiles;
        }
        // Runs only after every damaged entry is installed, so a freshly fetched game executable
        // takes the client's name.
        ModifyExeFileName(root);
        end(RepairOutcome::Repaired, QString());
    }

    void announce(RepairPhase phase, int files, qint64 bytes) {
        // Counters are reset before the phase callback, so a new phase never shows the previous
        // phase's counts.
        monitor_.done.store(0);
        monitor_.total.store(0);
        if (monitor_.phase)
            monitor_.phase(phase, files, bytes);
    }

    HttpAccess& http_;
    const RepairRequest& request_;
    const RepairMonitor& monitor_;
    RepairReport report_;
    PackageVersion version_;
    QList<ZipDirectoryEntry> entries_;
    QList<std::pair<const ZipDirectoryEntry*, QString>> checked_; // file entries and their paths
    QStringList folders_;
    std::atomic<qint64> received_{0}; // bytes of the directory
    bool fetching_ = false;
};

} // namespace

bool launcherOwnedFile(const QString& relativePath) {
    // The version record and env.json are rewritten by every update, the client's env.json
    // and launcher.ini by every start of the client: the player's settings live there.
    static const QStringList owned = {kVersionRecordName.toString(), QStringLiteral("env.json"),
                                      QStringLiteral("QorVelto/env.json"),
                                      QStringLiteral("QorCoCos/env.json"),
                                      QStringLiteral("QorVelto/ini/launcher.ini")};
    // The match is case-insensitive, on a relative path with forward slashes as checkFiles builds
    // it.
    return owned.contains(relativePath, Qt::CaseInsensitive);
}

RepairReport repairFromPackage(HttpAccess& http, const RepairRequest& request,
                               const RepairMonitor& monitor) {
    return Repair(http, request, monitor).run();
}

} // namespace qor
