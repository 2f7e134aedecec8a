// One entry of a package fetched by byte range: the answer starts at the entry's local header,
// the data is inflated straight into a new file beside the target, and only a result of the
// entry's size and CRC-32 replaces the target. The answer must be the asked part of the same
// version of the package; anything else means the package changed.
#pragma once

#include "net/http_request.h"
#include "update/zip_directory.h"

#include <QFile>

#include <atomic>
#include <memory>

namespace qor {

struct PackageVersion {
    QByteArray validator; // If-Range value of the package whose directory was read
    qint64 size = 0;
};

class EntrySink final : public IHttpBodySink {
public:
    // `received` counts the answer's bytes as they arrive.
    EntrySink(const ZipDirectoryEntry& entry, const QString& target, const PackageVersion& version,
              std::atomic<qint64>& received);
    ~EntrySink() override;
    EntrySink(const EntrySink&) = delete;
    EntrySink& operator=(const EntrySink&) = delete;

    Status begin(const HttpHead& head) override;
    Status write(QByteArrayView piece) override;
    // After the answer ended: the entry is whole and checks out, and is now in place.
    Status install();

    // The answer was of another version of the package (or not of a part at all).
    bool packageChanged() const { return changed_; }
    // The answer carried the whole entry (a failure after that is not the network's).
    bool complete() const { return consumed_ == entry_.packedSize && ended_; }

private:
    Status take(QByteArrayView data);
    Status output(const char* bytes, qsizetype n);

    const ZipDirectoryEntry& entry_;
    QString target_;
    PackageVersion version_;
    std::atomic<qint64>& received_;
    QFile file_;
    QByteArray header_;   // the local header while it arrives
    qint64 skip_ = -1;    // bytes of the header still to pass; -1 until its size is known
    qint64 consumed_ = 0; // packed bytes taken
    qint64 produced_ = 0; // bytes written
    quint32 crc_ = 0;
    bool changed_ = false;
    bool ended_ = false; // a deflated stream reached its end (always for a stored one)
    struct Inflater;
    std::unique_ptr<Inflater> inflater_;
};

} // namespace qor
