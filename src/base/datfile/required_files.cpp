#include "datfile/required_files.h"

#include "codec/ansi_text.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace qor {

namespace {

constexpr int kDirOffset = 0;
constexpr int kNameOffset = 201;
constexpr int kCompressedOffset = 402;
constexpr int kOverwriteOffset = 403;
constexpr int kSizeOffset = 404;

QString shortText(QByteArrayView header, int offset) {
    const int length =
        std::min<int>(static_cast<quint8>(header[offset]), RequiredFileHeader::kTextCapacity);
    return fromAnsi(header.sliced(offset + 1, length));
}

bool putShortText(QByteArray& header, int offset, const QString& text) {
    bool lossless = true;
    const QByteArray ansi = toAnsi(text, &lossless);
    if (!lossless || ansi.size() > RequiredFileHeader::kTextCapacity)
        return false;
    header[offset] = static_cast<char>(ansi.size());
    std::copy(ansi.begin(), ansi.end(), header.begin() + offset + 1);
    return true;
}

} // namespace

RequiredFileHeader RequiredFileHeader::parse(QByteArrayView header) {
    RequiredFileHeader h;
    h.dir = shortText(header, kDirOffset);
    h.name = shortText(header, kNameOffset);
    h.compressed = header[kCompressedOffset] != 0;
    h.overwrite = header[kOverwriteOffset] != 0;
    h.size = qFromLittleEndian<quint32>(header.data() + kSizeOffset);
    return h;
}

bool RequiredFileHeader::encode(QByteArray& header) const {
    header = QByteArray(kSize, '\0');
    if (!putShortText(header, kDirOffset, dir) || !putShortText(header, kNameOffset, name))
        return false;
    header[kCompressedOffset] = compressed ? 1 : 0;
    header[kOverwriteOffset] = overwrite ? 1 : 0;
    qToLittleEndian(size, header.data() + kSizeOffset);
    return true;
}

std::optional<QList<RequiredFileEntry>> listRequiredFiles(QIODevice& dat, qint64 start, qint64 end,
                                                          QString* error) {
    QList<RequiredFileEntry> entries;
    qint64 position = start;
    while (position < end) {
        if (end - position < RequiredFileHeader::kSize || !dat.seek(position)) {
            *error = QStringLiteral("a required-file header at offset %1 runs past the entries")
                         .arg(position);
            return std::nullopt;
        }
        const QByteArray header = dat.read(RequiredFileHeader::kSize);
        if (header.size() != RequiredFileHeader::kSize) {
            *error =
                QStringLiteral("cannot read the required-file header at offset %1").arg(position);
            return std::nullopt;
        }
        RequiredFileEntry entry{RequiredFileHeader::parse(header),
                                position + RequiredFileHeader::kSize};
        if (static_cast<qint64>(entry.header.size) > end - entry.dataOffset) {
            *error =
                QStringLiteral("the required file at offset %1 claims %2 bytes, more than remain")
                    .arg(position)
                    .arg(entry.header.size);
            return std::nullopt;
        }
        position = entry.dataOffset + entry.header.size;
        entries.append(std::move(entry));
    }
    return entries;
}

} // namespace qor
