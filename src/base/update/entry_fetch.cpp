/*
 * Unpacks one ZIP entry from an HTTP range response that starts at the entry's local header,
 * streaming it into a temporary file next to the target. The calls run in order: begin checks the
 * response and opens the file, repeated write calls skip the local header and feed packed bytes to
 * take, and install verifies the result and replaces the target. Stored entries are copied as they
 * are, deflated ones go through zlib, and output tracks size and CRC-32. Unless install succeeded,
 * the destructor removes the temporary file.
 */
#include "update/entry_fetch.h"

#include "codec/crc32.h"
#include "net/http_response.h"
#include "platform.h"
#include "update/resumable_transfer.h"
#include "update/unzip_to_dir.h"

#include <QDir>
#include <QFileInfo>

#include <zlib.h>

namespace qor {

namespace {

// The ZIP local file header: a little-endian signature and 30 fixed bytes, followed by the name
// and the extra field.
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr qsizetype kLocalHeaderSize = 30;
constexpr qsizetype kOutputBlock = 256 * 1024;

// Reads `width` little-endian bytes. Example: 50 4B 03 04 gives 0x04034b50.
quint32 le(QByteArrayView bytes, qsizetype at, int width) {
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

} // namespace

struct EntrySink::Inflater {
    z_stream stream{};
    QByteArray out{kOutputBlock, Qt::Uninitialized};
    bool ready = false;
    // Negative window bits select raw deflate without a zlib header, which is how ZIP stores
    // deflated data.
    Inflater() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ready)
            inflateEnd(&stream);
    }
};

EntrySink::EntrySink(const ZipDirectoryEntry& entry, const QString& target,
                     const PackageVersion& version, std::atomic<qint64>& received)
    : entry_(entry), target_(target), version_(version), received_(received),
      ended_(entry.method == 0) {}

EntrySink::~EntrySink() {
    // After a successful install the name is empty, so nothing is removed.
    if (file_.isOpen() || file_.exists())
        file_.remove();
}

Status EntrySink::begin(const HttpHead& head) {
    // Only 206 carries the asked range. A 200 sets changed_, because the whole file was sent or
    // the If-Range validator no longer matched.
    if (head.status != 206) {
        changed_ = head.status == 200; // If-Range no longer matched, or ranges are not served
        return fail(QStringLiteral("the package server answered HTTP %1 for %2")
                        .arg(head.status)
                        .arg(entry_.name));
    }
    const std::optional<ContentRange> range = parseContentRange(head.header("Content-Range"));
    const QByteArray validator = validatorOf(head);
    // The range must start at the entry's header, and its total must be the known package size. A
    // validator is compared only when the answer has one.
    if (!range || range->first != entry_.headerOffset || range->total != version_.size ||
        (!validator.isEmpty() && validator != version_.validator)) {
        changed_ = true;
        return fail(QStringLiteral("the part of the package sent for %1 is not the one asked")
                        .arg(entry_.name));
    }
    if (!QDir().mkpath(QFileInfo(target_).absolutePath()))
        return fail(QStringLiteral("cannot create the folder of %1").arg(target_));
    file_.setFileName(unpackTempPath(target_));
    // NewOnly makes the open fail when a temporary file of that name already exists.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(target_, file_.errorString()));
    if (entry_.method == 8) {
        inflater_ = std::make_unique<Inflater>();
        if (!inflater_->ready)
            return fail(QStringLiteral("no inflater for %1").arg(entry_.name));
    }
    return {};
}

Status EntrySink::write(QByteArrayView piece) {
    // Counts every byte received, header bytes included.
    received_ += piece.size();
    // While skip_ is negative the 30-byte header is still being collected across pieces. Example:
    // pieces of 10 and 25 bytes leave 20 to finish the header and 5 of payload.
    if (skip_ < 0) {
        const qsizetype wanted = kLocalHeaderSize - header_.size();
        header_.append(piece.first(std::min(wanted, piece.size())));
        piece = piece.sliced(std::min(wanted, piece.size()));
        if (header_.size() < kLocalHeaderSize)
            return {};
        if (le(header_, 0, 4) != kLocalSignature || le(header_, 8, 2) != entry_.method)
            return fail(QStringLiteral("the package holds no entry %1 where its directory says")
                            .arg(entry_.name));
        // Offset 8 is the method, 26 the name length and 28 the extra-field length; the last two
        // are skipped before the data.
        skip_ = qint64(le(header_, 26, 2)) + le(header_, 28, 2);
    }
    const qint64 passed = std::min<qint64>(skip_, piece.size());
    skip_ -= passed;
    piece = piece.sliced(passed);
    // At most the remaining packed size is taken; later bytes, such as a descriptor or the next
    // header, are ignored.
    const qint64 data = std::min<qint64>(entry_.packedSize - consumed_, piece.size());
    if (data <= 0)
        return {}; // a data descriptor or the next entry
    consumed_ += data;
    return take(piece.first(data));
}

Status EntrySink::take(QByteArrayView data) {
    if (entry_.method == 0)
        return output(data.data(), data.size());
    z_stream& stream = inflater_->stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    // Each round empties the 256 KiB block into the file. A Z_BUF_ERROR with no output means no
    // progress, so the loop stops instead of spinning. Input after the stream end is dropped.
    while (stream.avail_in > 0 && !ended_) {
        stream.next_out = reinterpret_cast<Bytef*>(inflater_->out.data());
        stream.avail_out = uInt(inflater_->out.size());
        const int code = inflate(&stream, Z_NO_FLUSH);
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR)
            return fail(QStringLiteral("the data of %1 is damaged").arg(entry_.name));
        const qsizetype n = inflater_->out.size() - stream.avail_out;
        if (const Status written = output(inflater_->out.constData(), n); !written)
            return written;
        ended_ = code == Z_STREAM_END;
        if (code == Z_BUF_ERROR && n == 0)
            break;
    }
    return {};
}

Status EntrySink::output(const char* bytes, qsizetype n) {
    produced_ += n;
    // Checked before writing, so no byte beyond the declared size reaches the file.
    if (produced_ > entry_.size)
        return fail(QStringLiteral("%1 unpacks to more than its %2 bytes")
                        .arg(entry_.name)
                        .arg(entry_.size));
    crc_ = crc32Update(crc_, bytes, n);
    if (file_.write(bytes, n) != n)
        return fail(QStringLiteral("cannot write %1: %2").arg(target_, file_.errorString()));
    return {};
}

Status EntrySink::install() {
    if (!complete())
        return fail(QStringLiteral("the answer for %1 ended early").arg(entry_.name));
    // Both the unpacked size and the CRC-32 must match the directory entry before the target is
    // touched.
    if (produced_ != entry_.size || crc_ != entry_.crc)
        return fail(QStringLiteral("%1 does not check out against its CRC-32").arg(entry_.name));
    if (!file_.flush())
        return fail(QStringLiteral("cannot write %1: %2").arg(target_, file_.errorString()));
    file_.close();
    file_.setPermissions(unpackedPermissions(entry_.unixMode));
    if (const std::string error =
            platform::replaceFile(file_.fileName().toStdString(), target_.toStdString());
        !error.empty())
        return fail(
            QStringLiteral("cannot replace %1: %2").arg(target_, QString::fromStdString(error)));
    // The target now holds the data, so clearing the name keeps the destructor from deleting it.
    file_.setFileName(QString()); // nothing left to remove
    return {};
}

} // namespace qor
