#include "form/skin_reader.h"

#include "datfile/config_block.h"
#include "datfile/skin_block.h"
#include "form/form_reader.h"
#include "form/skin_filter.h"

#include <QIODevice>

namespace qor {

std::optional<QByteArray> GetSkinStream(QIODevice& dat, std::optional<ExeForm>& form,
                                        QString* error) {
    ExecutableStructure record;
    if (!readConfigRecord(dat, form, record, error))
        return std::nullopt;
    const qint64 size = record.SkinSize();
    if (size < 0 || size > dat.size()) {
        *error =
            QStringLiteral("SkinSize %1 does not fit a file of %2 bytes").arg(size).arg(dat.size());
        return std::nullopt;
    }
    if (!dat.seek(0)) {
        *error = dat.errorString();
        return std::nullopt;
    }
    QByteArray block = dat.read(size);
    if (block.size() != size) {
        *error = QStringLiteral("cannot read the skin block: %1").arg(dat.errorString());
        return std::nullopt;
    }
    return block;
}

SkinReadResult ReadSkin(QByteArrayView skinBlock) {
    SkinReadResult result;
    const std::optional<QByteArray> stream = skin_block::decode(skinBlock, &result.error);
    if (!stream)
        return result;
    FormReadResult read = readForm(*stream);
    result.error = read.error;
    result.hasRoot = read.hasRoot;
    if (read.hasRoot) {
        result.root = std::move(read.root);
        result.skipped = applySkinSchema(result.root);
    }
    return result;
}

} // namespace qor
