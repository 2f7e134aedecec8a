/*
 * Runs one transfer of a package file. It reads the file's segment map and chooses between the
 * segmented path and a single connection; on one connection it trims the file to the bytes the map
 * vouches for and feeds that prefix to the OrderedDigest. The onHead hook can hand over to the
 * segmented path when the answer shows a large file with a validator and range support. The
 * written hook saves a one-segment map after writes so that a later start can resume. The resume
 * point, digest, limiter and counters carry over between calls on the same object.
 */
#include "update/package_download.h"

#include "common/texts.h"
#include "net/http_response.h"
#include "platform.h"
#include "update/download_log.h"
#include "update/segmented_transfer.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace qor {

namespace {

// The total of an answer that starts at `start`, or -1.
qint64 totalOf(const HttpHead& head) {
    // For a 206 the total comes from Content-Range, because Content-Length then counts only the
    // part.
    if (head.status == 206) {
        const std::optional<ContentRange> range = parseContentRange(head.header("Content-Range"));
        return range ? range->total : -1;
    }
    bool ok = false;
    const qint64 length = head.header("Content-Length").trimmed().toLongLong(&ok);
    // Only a 200 takes Content-Length as the total; any other status, or a length that does not
    // parse, gives -1.
    return head.status == 200 && ok ? length : -1;
}

bool servesRanges(const HttpHead& head) {
    return head.status == 206 ||
           head.header("Accept-Ranges").trimmed().compare("bytes", Qt::CaseInsensitive) == 0;
}

void saveMap(const QString& path, const SegmentMap& map) {
    // The map is written only after the file's bytes have been synced, so it is not written ahead
    // of the data it describes. When the sync fails, the map from before stays.
    if (const std::string error = platform::syncFile(path.toStdString()); !error.empty())
        return;
    if (const Status saved = saveSegmentMap(SegmentMap::pathFor(path), map); !saved)
        qCWarning(lcDownload, "%s", qUtf8Printable(saved.error()));
}

QString megabytes(qint64 bytes) {
    return QString::number(double(bytes) / 1e6, 'f', 1);
}

} // namespace

PackageDownload::PackageDownload(QString path, const TransferOptions& options)
    : path_(std::move(path)), options_(options), limiter_(options.rateLimit), digest_(path_) {}

Status PackageDownload::roomFor(qint64 bytes) const {
    const QStorageInfo disk(QFileInfo(path_).absolutePath());
    // An unknown disk, a need of zero or less (as when the total is -1) and enough free space all
    // pass.
    if (!disk.isValid() || bytes <= 0 || disk.bytesAvailable() >= bytes)
        return {};
    return fail(
        texts::kDiskFull.toString().arg(megabytes(bytes), megabytes(disk.bytesAvailable())));
}

TransferOutcome PackageDownload::transfer(HttpAccess& http, const QUrl& url, HttpCancel* cancel,
                                          TransferCounters counters) {
    const QString address = url.toString();
    const QString mapPath = SegmentMap::pathFor(path_);
    const bool mapThere = QFile::exists(mapPath);
    std::optional<SegmentMap> map = loadSegmentMap(mapPath, address);
    QFile file(path_);
    const qint64 size = file.exists() ? file.size() : 0;
    // This holds when the file already has the full length and done() is not empty, but prefix()
    // differs from doneBytes(). A single connection cannot continue such a file; only the
    // segmented path can.
    const bool segmentedBefore =
        map && size == map->total && map->done().size() > 0 && map->prefix() != map->doneBytes();
    if (map && (segmentedBefore || size == map->total) && options_.connections > 1 &&
        map->total >= options_.segmentThreshold)
        return segmented(url, *map, cancel, counters);

    // One connection continues the bytes from the start that the map vouches for. A damaged
    // or foreign map vouches for nothing; without any map the bytes there are continued as
    // they stand (the server's answer to their offset decides), as by a second transfer.
    ResumePoint& resume = resume_;
    qint64 keep = size;
    // A map whose prefix fits within the file keeps that prefix and resumes with its validator and
    // total. A map file that exists but did not load keeps nothing and is deleted.
    if (map && map->prefix() <= size) {
        keep = map->prefix();
        resume = {map->validator, map->total};
    } else if (mapThere) {
        keep = 0;
        resume = {};
        QFile::remove(mapPath);
    }
    if (size != keep && file.exists() && !file.resize(keep))
        return {TransferEnd::Failed, false, size,
                QStringLiteral("cannot empty %1: %2").arg(path_, file.errorString())};
    // The digest may already have hashed bytes past the kept length, so it starts over.
    // available(keep) then lets it hash up to the kept length again.
    if (keep == 0 || keep != size)
        digest_.restart(); // what it hashed may be gone
    digest_.available(keep);

    std::optional<SegmentMap> handed;
    TransferHooks hooks;
    hooks.limiter = &limiter_;
    hooks.digest = &digest_;
    hooks.fetched = &fetched_;
    hooks.onHead = [&](const HttpHead& head, qint64 start) -> Result<bool> {
        const qint64 total = totalOf(head);
        const bool resumes = head.status == 206;
        // Returning false means no hand-over: the single connection goes on as it is.
        if (head.status != 200 && head.status != 206)
            return false;
        // The room needed is the rest of the file: the whole total on a 200, or the total less
        // `start` on a 206. For example, a 500 MB total with a start of 200 MB needs 300 MB.
        if (const Status room = roomFor(total - (resumes ? start : 0)); !room)
            return fail(room.error());
        const QByteArray validator = validatorOf(head);
        if (options_.connections <= 1 || total < options_.segmentThreshold || validator.isEmpty() ||
            !servesRanges(head))
            return false;
        handed = SegmentMap{};
        handed->url = address;
        handed->validator = validator;
        handed->total = total;
        // On a 206 the bytes from 0 to `start` are already in the file and are recorded as done.
        // On a 200 the file begins again, so the digest must too.
        if (resumes)
            handed->add({0, start});
        else
            digest_.restart();
        return true;
    };
    hooks.written = [&](qint64 bytes) {
        // Without a validator and a total, no map is saved, since a later resume could not be
        // checked against the same version.
        if (resume.validator.isEmpty() || resume.total <= 0)
            return;
        SegmentMap kept;
        kept.url = address;
        kept.validator = resume.validator;
        kept.total = resume.total;
        kept.add({0, bytes});
        saveMap(path_, kept);
    };
    // connections_ keeps the highest count used at once; one connection raises it to at least 1
    // and never lowers an earlier larger value.
    connections_.store(std::max(connections_.load(), 1));
    const TransferOutcome outcome =
        transferWithResume(http, url, path_, resume, options_, cancel, counters, hooks);
    total_ = resume.total;
    if (outcome.end == TransferEnd::HandedOver)
        return segmented(url, *handed, cancel, counters);
    // Once the file is complete nothing is left to continue, and without a validator no resume
    // could be checked, so the map goes in both cases.
    if (outcome.end == TransferEnd::Complete || resume.validator.isEmpty())
        QFile::remove(SegmentMap::pathFor(path_));
    if (outcome.end == TransferEnd::Complete)
        total_ = outcome.fileSize;
    return outcome;
}

TransferOutcome PackageDownload::segmented(const QUrl& url, SegmentMap map, HttpCancel* cancel,
                                           TransferCounters counters) {
    // The room needed is the total less the file's present size, so a file already at full length
    // needs no more.
    if (const Status room = roomFor(map.total - QFileInfo(path_).size()); !room)
        return {TransferEnd::Failed, false, QFileInfo(path_).size(), room.error()};
    qCInfo(lcDownload, "%s: %lld bytes over up to %d connections, %lld already here",
           qUtf8Printable(url.toString()), map.total, options_.connections, map.doneBytes());
    total_ = map.total;
    bool changed = false;
    const TransferOutcome outcome =
        segmentedTransfer(url, path_, map, options_, cancel, counters,
                          {limiter_, &digest_, fetched_, connections_}, &changed);
    if (outcome.end == TransferEnd::Complete)
        QFile::remove(SegmentMap::pathFor(path_));
    return outcome;
}

QString PackageDownload::md5() {
    // total_ stays -1 until a transfer learns the size; until then this returns empty at once
    // instead of waiting.
    return total_ >= 0 ? digest_.finish(total_) : QString();
}

} // namespace qor
