// Any bytes as a .dat file: the configuration, the extension block and the entries.
#include "datfile/dat_file.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QString error;
    const std::optional<qor::DatFileInfo> info = qor::inspectDat(buffer, &error);
    if (info)
        for (const qor::ExeFieldInfo& field : qor::exeFields())
            field.isText() ? (void)info->record.text(field.field)
                           : (void)info->record.integer(field.field);
    return 0;
}
