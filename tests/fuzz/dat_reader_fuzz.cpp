// Any bytes as a .dat file: the configuration, the extension block, the entries and the skin
// block. An even first byte takes the rest as the file. An odd one takes it as the file's plain
// parts, which the harness enciphers as the publisher's tool does, so that mutations reach the
// record's fields, the extension block's JSON and the skin's component stream behind the
// ciphers (fuzz_seeds.cpp writes both kinds of seed):
//   u16 record length, record bytes, u16 JSON length, JSON, u32 stream length, component
//   stream, then the required-file region.
// Bit 1 of the first byte asks for the older form; bit 2 keeps the record's own SkinSize and
// ExtraSize instead of the true ones.
#include "datfile/config_block.h"
#include "datfile/dat_file.h"
#include "datfile/extension_block.h"
#include "datfile/skin_block.h"

#include <QBuffer>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

class Parts {
public:
    Parts(const std::uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), qsizetype(size)) {}
    QByteArrayView take(qsizetype count) {
        count = std::clamp<qsizetype>(count, 0, bytes_.size() - at_);
        const QByteArrayView part = bytes_.sliced(at_, count);
        at_ += count;
        return part;
    }
    quint32 number(int width) {
        const QByteArrayView bytes = take(width);
        quint32 value = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            value |= quint32(quint8(bytes[i])) << (8 * i);
        return value;
    }
    QByteArrayView rest() { return take(bytes_.size() - at_); }

private:
    QByteArrayView bytes_;
    qsizetype at_ = 0;
};

QByteArray fileFromParts(std::uint8_t flags, Parts parts) {
    const qor::ExeForm form = flags & 2 ? qor::ExeForm::Older : qor::ExeForm::Current;
    qor::ExecutableStructure record = qor::ExecutableStructure::fromBytes(
        parts.take(std::min<quint32>(parts.number(2), qor::ExecutableStructure::kSize)));
    const QByteArrayView json = parts.take(parts.number(2));
    const QByteArrayView stream = parts.take(parts.number(4));
    const QByteArray skin = stream.isEmpty() ? QByteArray() : qor::encodeSkinBlock(stream);
    const QByteArray extra = json.isEmpty() ? QByteArray() : qor::encodeExtensionText(json);
    if (!(flags & 4)) {
        record.setInteger(qor::ExeField::SkinSize, qint32(skin.size()));
        record.setInteger(qor::ExeField::ExtraSize, qint32(extra.size()));
    }
    return skin + extra + parts.rest().toByteArray() + qor::encodeConfigBlock(record, form) +
           QByteArray(qor::dat::kTrailingBytes, '\0');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    QByteArray bytes =
        data[0] % 2 == 0 ? QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1))
                         : fileFromParts(data[0], Parts(data + 1, size - 1));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const qor::Result<qor::DatFileInfo> info = qor::readDatFile(buffer);
    if (info) {
        if (info->extension)
            (void)qor::LauncherExtension::fromJson(*info->extension);
        if (const qor::Result<QByteArray> skin = qor::readSkinBlock(buffer, *info))
            (void)qor::decodeSkinBlock(*skin);
        for (const qor::ExeFieldInfo& field : qor::exeFields())
            field.isText() ? (void)info->record.text(field.field)
                           : (void)info->record.integer(field.field);
    }
    return 0;
}
