/*
 * Encodes and decodes the 408-byte headers of required-file entries and walks the chain of entries
 * in a .dat file. Each header is followed by its file's bytes, so listRequiredFiles finds the next
 * header at the data offset plus the stored size.
 */
#include "datfile/required_files.h"

#include "datfile/short_text.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace qor {

namespace {

// Header layout: two 201-byte short texts (a length byte plus 200 bytes), two flag bytes, then a
// little-endian 32-bit size ending at byte 408.
constexpr int kDirOffset = 0;
constexpr int kNameOffset = 201;
constexpr int kCompressedOffset = 402;
constexpr int kOverwriteOffset = 403;
constexpr int kSizeOffset = 404;

Status putShortText(QByteArray& header, int offset, const QString& text, const char* what) {
    const Result<QByteArray> ansi = shortTextBytes(text, RequiredFileHeader::kTextCapacity);
    // The message names the part and the text before the reason, as in: directory "x" has no ANSI
    // form.
    if (!ansi)
        return fail(
            QStringLiteral("%1 \"%2\" %3").arg(QLatin1StringView(what), text, ansi.error()));
    // The buffer comes zeroed from encode, so only the length byte and the text bytes are written.
    header[offset] = static_cast<char>(ansi->size());
    std::copy(ansi->begin(), ansi->end(), header.begin() + offset + 1);
    return {};
}

} // namespace

// Expects at least kSize bytes; any non-zero flag byte reads as true.
RequiredFileHeader RequiredFileHeader::parse(QByteArrayView header) {
    RequiredFileHeader h;
    h.dir = readShortText(header.sliced(kDirOffset), kTextCapacity);
    h.name = readShortText(header.sliced(kNameOffset), kTextCapacity);
    h.compressed = header[kCompressedOffset] != 0;
    h.overwrite = header[kOverwriteOffset] != 0;
    h.size = qFromLittleEndian<quint32>(header.data() + kSizeOffset);
    return h;
}

Result<QByteArray> RequiredFileHeader::encode() const {
    QByteArray header(kSize, '\0');
    // The directory is checked before the name, so when both fail only the directory error is
    // reported.
    if (const Status put = putShortText(header, kDirOffset, dir, "directory"); !put)
        return fail(put.error());
    if (const Status put = putShortText(header, kNameOffset, name, "name"); !put)
        return fail(put.error());
    header[kCompressedOffset] = compressed ? 1 : 0;
    header[kOverwriteOffset] = overwrite ? 1 : 0;
    qToLittleEndian(size, header.data() + kSizeOffset);
    return header;
}

// Any failure drops the entries already found; the caller gets only the error.
Result<QList<RequiredFileEntry>> listRequiredFiles(QIODevice& dat, qint64 start, qint64 end) {
    QList<RequiredFileEntry> entries;
    qint64 position = start;
    while (position < end) {
        // Reaching end exactly stops the loop, but fewer than 408 leftover bytes fail. Example:
        // start 1000, end 2000 and one entry of size 100 put the next header at 1508, leaving 492
        // bytes.
        if (end - position < RequiredFileHeader::kSize || !dat.seek(position))
            return fail(QStringLiteral("a required-file header at offset %1 runs past the entries")
                            .arg(position));
        const QByteArray header = dat.read(RequiredFileHeader::kSize);
        if (header.size() != RequiredFileHeader::kSize)
            return fail(
                QStringLiteral("cannot read the required-file header at offset %1").arg(position));
        RequiredFileEntry entry{RequiredFileHeader::parse(header),
                                position + RequiredFileHeader::kSize};
        // Widening the unsigned size before comparing keeps the check in signed 64-bit arithmetic.
        if (static_cast<qint64>(entry.header.size) > end - entry.dataOffset)
            return fail(
                QStringLiteral("the required file at offset %1 claims %2 bytes, more than remain")
                    .arg(position)
                    .arg(entry.header.size));
        position = entry.dataOffset + entry.header.size;
        entries.append(std::move(entry));
    }
    return entries;
}

} // namespace qor
