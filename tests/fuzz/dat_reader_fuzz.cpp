// Any bytes as a .dat file: the configuration, the extension block, the entries and the skin block.
#include "datfile/dat_file.h"
#include "datfile/skin_block.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const qor::Result<qor::DatFileInfo> info = qor::readDatFile(buffer);
    if (info) {
        if (const qor::Result<QByteArray> skin = qor::readSkinBlock(buffer, *info))
            (void)qor::decodeSkinBlock(*skin);
        for (const qor::ExeFieldInfo& field : qor::exeFields())
            field.isText() ? (void)info->record.text(field.field)
                           : (void)info->record.integer(field.field);
    }
    return 0;
}
