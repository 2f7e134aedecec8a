/*
 * Finds and reads a zip archive's central directory from its trailing bytes. locateZipDirectory
 * searches the tail for the end record, and for the ZIP64 locator and record when a field is
 * escaped, then checks where the directory lies. readZipDirectory parses the directory bytes
 * fetched from that place into entries, widens their fields through ZIP64 extras, and gives each
 * entry a byte range up to the next local header. Every inconsistency returns a failure, never a
 * partial list.
 */
#include "update/zip_directory.h"

#include "codec/ansi_text.h"

#include <QSet>

#include <algorithm>

namespace qor {

namespace {

// Little-endian record signatures and fixed record sizes of the zip format.
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kZip64EndSignature = 0x06064b50;
constexpr quint32 kEntrySignature = 0x02014b50;
constexpr qsizetype kEndSize = 22;
constexpr qsizetype kZip64LocatorSize = 20;
constexpr qsizetype kZip64EndSize = 56;
constexpr qsizetype kEntrySize = 46;
constexpr qsizetype kLocalHeaderSize = 30;
constexpr quint16 kZip64ExtraId = 0x0001;
constexpr quint16 kFlagEncrypted = 0x0001;
constexpr quint16 kFlagUtf8 = 0x0800;
// The host value of "version made by" that marks Unix external attributes.
constexpr quint8 kMadeOnUnix = 3;

// Little-endian fields of a record; reads past the end give 0, which the checks refuse.
class Fields {
public:
    explicit Fields(QByteArrayView bytes) : bytes_(bytes) {}
    quint64 at(qsizetype offset, int width) const {
        // A field that reaches past the view reads as 0, so a truncated record fails its signature
        // or size checks.
        if (offset < 0 || offset + width > bytes_.size())
            return 0;
        quint64 value = 0;
        // Bytes are assembled from the highest offset down: bytes 01 02 give 0x0201.
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | quint8(bytes_[offset + i]);
        return value;
    }
    quint16 u16(qsizetype offset) const { return quint16(at(offset, 2)); }
    quint32 u32(qsizetype offset) const { return quint32(at(offset, 4)); }
    quint64 u64(qsizetype offset) const { return at(offset, 8); }

private:
    QByteArrayView bytes_;
};

// Sizes beyond this are no archive we fetch: they would also overflow the offsets.
constexpr quint64 kLargest = quint64(1) << 60;

Failure doubtful(const QString& why) {
    return fail(QStringLiteral("the package's directory is doubtful: %1").arg(why));
}

QString entryName(QByteArrayView raw, quint16 flags) {
    if (flags & kFlagUtf8)
        return QString::fromUtf8(raw);
    // A pure-ASCII name reads the same in any code page, so Latin-1 decoding is used for it and
    // the ANSI conversion is skipped.
    const bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return quint8(c) < 128; });
    return ascii ? QString::fromLatin1(raw) : fromAnsi(raw);
}

// The 64-bit values an entry stores in its ZIP64 extra field, in the order of the fields
// that hold 0xFFFFFFFF.
struct Wide {
    quint64 size;
    quint64 packedSize;
    quint64 offset;
};

Result<Wide> widened(QByteArrayView extra, Wide narrow) {
    const Fields fields(extra);
    // Walks the extra blocks, each a 2-byte id, a 2-byte length and its data.
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const quint16 id = fields.u16(at);
        const quint16 length = fields.u16(at + 2);
        // A block whose length runs past the extra field ends the walk.
        if (at + 4 + length > extra.size())
            break;
        if (id == kZip64ExtraId) {
            Wide wide = narrow;
            qsizetype next = at + 4;
            // Only escaped fields take 8 bytes each, in this order. If only packedSize and offset
            // are escaped, the first 8 bytes give packedSize and the next 8 give offset.
            for (quint64* value : {&wide.size, &wide.packedSize, &wide.offset}) {
                if (*value != 0xFFFFFFFF)
                    continue;
                if (next + 8 > at + 4 + length)
                    return doubtful(QStringLiteral("a ZIP64 field is missing"));
                *value = fields.u64(next);
                next += 8;
            }
            // The first ZIP64 block decides; any later one is ignored.
            return wide;
        }
        at += 4 + length;
    }
    if (narrow.size == 0xFFFFFFFF || narrow.packedSize == 0xFFFFFFFF || narrow.offset == 0xFFFFFFFF)
        return doubtful(QStringLiteral("an entry needs a ZIP64 field it does not have"));
    return narrow;
}

} // namespace

Result<ZipDirectoryPlace> locateZipDirectory(QByteArrayView tail, qint64 tailOffset,
                                             qint64 archiveSize) {
    // The tail must run exactly to the archive's end, or the comment-length check below means
    // nothing.
    if (tailOffset < 0 || tailOffset + tail.size() != archiveSize)
        return doubtful(QStringLiteral("the end of the package was not read whole"));
    const Fields fields(tail);
    // The last end record whose comment reaches exactly to the end of the archive.
    qsizetype end = -1;
    // Scans backwards, so the last end record found whose comment length ends exactly at the
    // tail's end wins. With no comment, a 22-byte tail matches at 0, because 0 + 22 + 0 = 22.
    for (qsizetype at = tail.size() - kEndSize; at >= 0; --at)
        if (fields.u32(at) == kEndSignature && at + kEndSize + fields.u16(at + 20) == tail.size()) {
            end = at;
            break;
        }
    if (end < 0)
        return fail(QStringLiteral("the package is not a zip archive (no end record)"));
    // This disk's number and the directory's disk must both be 0, and the entries on this disk
    // must equal the total.
    if (fields.u16(end + 4) != 0 || fields.u16(end + 6) != 0 ||
        fields.u16(end + 8) != fields.u16(end + 10))
        return doubtful(QStringLiteral("the archive spans several disks"));
    quint64 entries = fields.u16(end + 10);
    quint64 size = fields.u32(end + 12);
    quint64 offset = fields.u32(end + 16);
    // Without ZIP64, the directory must end exactly where the end record begins.
    qint64 directoryEnd = tailOffset + end; // where the directory must end
    if (entries == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
        // The locator must sit directly before the end record.
        const qsizetype locator = end - kZip64LocatorSize;
        if (locator < 0 || fields.u32(locator) != kZip64LocatorSignature)
            return doubtful(QStringLiteral("the ZIP64 locator is missing"));
        const quint64 recordAt = fields.u64(locator + 8);
        // The ZIP64 record's offset is clamped before it is converted, so a huge value cannot turn
        // negative, and is then made relative to the tail.
        const qint64 record = qint64(std::min<quint64>(recordAt, kLargest)) - tailOffset;
        // The locator must name disk 0 and at most one disk in total, and the ZIP64 record must
        // lie whole in the tail before the locator.
        if (fields.u32(locator + 4) != 0 || fields.u32(locator + 16) > 1 || record < 0 ||
            record + kZip64EndSize > locator || fields.u32(record) != kZip64EndSignature)
            return doubtful(QStringLiteral("the ZIP64 end record does not add up"));
        if (fields.u32(record + 16) != 0 || fields.u32(record + 20) != 0 ||
            fields.u64(record + 24) != fields.u64(record + 32))
            return doubtful(QStringLiteral("the archive spans several disks"));
        // A narrow field must either hold its escape value or equal the wide value.
        const auto keep = [](quint64 narrow, quint64 wide, quint64 escape) {
            return narrow == escape || narrow == wide;
        };
        const quint64 wideEntries = fields.u64(record + 32);
        const quint64 wideSize = fields.u64(record + 40);
        const quint64 wideOffset = fields.u64(record + 48);
        if (!keep(entries, wideEntries, 0xFFFF) || !keep(size, wideSize, 0xFFFFFFFF) ||
            !keep(offset, wideOffset, 0xFFFFFFFF))
            return doubtful(QStringLiteral("the ZIP64 end record disagrees with the end record"));
        entries = wideEntries;
        size = wideSize;
        offset = wideOffset;
        // With ZIP64, the directory must end where the ZIP64 end record begins.
        directoryEnd = tailOffset + record;
    }
    // For example, offset 1000 plus size 460 must equal a directoryEnd of 1460.
    if (size > kLargest || offset > kLargest || qint64(offset + size) != directoryEnd)
        return doubtful(QStringLiteral("the directory does not end where the end record begins"));
    // Each entry takes at least 46 bytes, so 460 bytes hold at most 10 entries; this also bounds
    // the reserve below.
    if (entries > size / kEntrySize)
        return doubtful(QStringLiteral("%1 entries do not fit in %2 bytes").arg(entries).arg(size));
    return ZipDirectoryPlace{qint64(offset), qint64(size), qint64(entries)};
}

Result<QList<ZipDirectoryEntry>> readZipDirectory(QByteArrayView directory,
                                                  const ZipDirectoryPlace& place) {
    if (directory.size() != place.size)
        return doubtful(QStringLiteral("the directory was not read whole"));
    const Fields fields(directory);
    QList<ZipDirectoryEntry> entries;
    entries.reserve(place.entries);
    QSet<QString> names;
    qsizetype at = 0;
    for (qint64 i = 0; i < place.entries; ++i) {
        if (at + kEntrySize > directory.size() || fields.u32(at) != kEntrySignature)
            return doubtful(QStringLiteral("entry %1 is damaged").arg(i));
        const quint16 flags = fields.u16(at + 8);
        const quint16 nameLength = fields.u16(at + 28);
        const quint16 extraLength = fields.u16(at + 30);
        // An entry's length is the fixed 46 bytes plus its name, extra and comment lengths, the
        // last read at +32.
        const qsizetype next = at + kEntrySize + nameLength + extraLength + fields.u16(at + 32);
        if (next > directory.size())
            return doubtful(QStringLiteral("entry %1 runs past the directory").arg(i));
        const Result<Wide> wide =
            widened(directory.sliced(at + kEntrySize + nameLength, extraLength),
                    {fields.u32(at + 24), fields.u32(at + 20), fields.u32(at + 42)});
        if (!wide)
            return fail(wide.error());
        // The entry's disk must be 0, or 0xFFFF when the value is escaped.
        if (fields.u16(at + 34) != 0 && fields.u16(at + 34) != 0xFFFF)
            return doubtful(QStringLiteral("an entry lies on another disk"));
        ZipDirectoryEntry entry;
        const QByteArrayView rawName = directory.sliced(at + kEntrySize, nameLength);
        entry.name = entryName(rawName, flags);
        entry.nameBytes = nameLength;
        entry.folder = rawName.endsWith('/') || rawName.endsWith('\\');
        entry.method = fields.u16(at + 10);
        entry.crc = fields.u32(at + 16);
        entry.size = qint64(std::min(wide->size, kLargest));
        entry.packedSize = qint64(std::min(wide->packedSize, kLargest));
        entry.headerOffset = qint64(std::min(wide->offset, kLargest));
        // The high byte of "version made by" is the host. Unix keeps the mode in the high 16 bits
        // of the external attributes, and 07777 keeps the permission, setuid, setgid and sticky
        // bits.
        if (quint8(fields.u16(at + 4) >> 8) == kMadeOnUnix)
            entry.unixMode = (fields.u32(at + 38) >> 16) & 07777;
        if (flags & kFlagEncrypted)
            return doubtful(QStringLiteral("%1 is encrypted").arg(entry.name));
        if (entry.method != 0 && entry.method != 8)
            return doubtful(
                QStringLiteral("%1 uses the method %2").arg(entry.name).arg(entry.method));
        if (entry.method == 0 && entry.packedSize != entry.size)
            return doubtful(QStringLiteral("the stored %1 has two sizes").arg(entry.name));
        // Folders may repeat, but a file name given twice fails.
        if (!entry.folder && names.contains(entry.name))
            return doubtful(QStringLiteral("%1 is named twice").arg(entry.name));
        names.insert(entry.name);
        entries.append(std::move(entry));
        at = next;
    }
    // Bytes left over after the last entry fail, even though every entry parsed.
    if (at != directory.size())
        return doubtful(QStringLiteral("the directory holds more than its entries"));

    // In archive order every entry must end before the next begins, and the last before the
    // directory; the range to fetch runs up to there.
    QList<ZipDirectoryEntry*> order;
    for (ZipDirectoryEntry& entry : entries)
        order.append(&entry);
    // Sorting pointers puts the entries in archive order, while the returned list keeps directory
    // order.
    std::sort(order.begin(), order.end(),
              [](const ZipDirectoryEntry* a, const ZipDirectoryEntry* b) {
                  return a->headerOffset < b->headerOffset;
              });
    for (qsizetype i = 0; i < order.size(); ++i) {
        ZipDirectoryEntry& entry = *order[i];
        // The last entry in archive order ends where the directory begins.
        entry.rangeEnd = i + 1 < order.size() ? order[i + 1]->headerOffset : place.offset;
        const qint64 least =
            entry.headerOffset + kLocalHeaderSize + entry.nameBytes + entry.packedSize;
        if (least > entry.rangeEnd)
            return doubtful(
                QStringLiteral("%1 overlaps what follows it in the package").arg(entry.name));
    }
    return entries;
}

} // namespace qor
