#include "datfile/dat_file.h"

#include "codec/zlib_stream.h"
#include "datfile/config_block.h"
#include "datfile/extension_block.h"
#include "datfile/skin_block.h"

#include <QBuffer>
#include <QIODevice>

namespace qor {

std::optional<DatFileInfo> inspectDat(QIODevice& dat, QString* error) {
    DatFileInfo info;
    std::optional<ExeForm> form;
    if (!readConfigRecord(dat, form, info.record, error))
        return std::nullopt;
    info.form = *form;

    const qint64 skinSize = info.record.SkinSize();
    const qint64 extraSize = info.record.ExtraSize();
    const qint64 tailStart = dat.size() - dat::tailSize(info.form);
    if (skinSize < 0 || extraSize < 0 || skinSize + extraSize > tailStart) {
        *error = QStringLiteral("SkinSize %1 and ExtraSize %2 do not fit a file of %3 bytes")
                     .arg(skinSize)
                     .arg(extraSize)
                     .arg(dat.size());
        return std::nullopt;
    }
    info.extension = extension::read(dat, info.record);
    std::optional<QList<RequiredFileEntry>> entries =
        listRequiredFiles(dat, skinSize + extraSize, tailStart, error);
    if (!entries)
        return std::nullopt;
    info.required = std::move(*entries);
    return info;
}

namespace {

// The form the launcher would decide for these bytes.
std::optional<ExeForm> decidedForm(const QByteArray& file) {
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    std::optional<ExeForm> form;
    ExecutableStructure record;
    readConfigRecord(buffer, form, record, nullptr);
    return form;
}

} // namespace

std::optional<QByteArray> buildDat(const DatContents& contents, QString* error) {
    const QByteArray skin =
        contents.skin.isEmpty() ? QByteArray() : skin_block::encode(contents.skin);
    const QByteArray extra =
        contents.extension ? extension::encode(*contents.extension) : QByteArray();

    QByteArray body = skin + extra;
    for (const RequiredFileSource& source : contents.required) {
        RequiredFileHeader header = source.header;
        const QByteArray data = header.compressed ? zlibCompress(source.data) : source.data;
        header.size = static_cast<quint32>(data.size());
        QByteArray encoded;
        if (!header.encode(encoded)) {
            *error =
                QStringLiteral("required file \"%1\": directory or name has no ANSI form or is "
                               "longer than %2 bytes")
                    .arg(header.name)
                    .arg(RequiredFileHeader::kTextCapacity);
            return std::nullopt;
        }
        body += encoded + data;
    }

    ExecutableStructure record = contents.record;
    record.setInteger(ExeField::SkinSize, static_cast<qint32>(skin.size()));
    record.setInteger(ExeField::ExtraSize, static_cast<qint32>(extra.size()));

    if (contents.form == ExeForm::Current) {
        if (readsAsOlderForm(record)) {
            *error =
                QStringLiteral("the launcher would read this file as the older form: a current-"
                               "form file with an extension block needs a non-zero numeric GameId");
            return std::nullopt;
        }
        return body + encodeConfigBlock(record, ExeForm::Current) +
               QByteArray(dat::kTrailingBytes, '\0');
    }

    for (int i = ExecutableStructure::kOlderSize; i < ExecutableStructure::kSize; ++i) {
        if (record.bytes()[i] != '\0') {
            *error =
                QStringLiteral("SdkAppKey, SdkAppId and SdkChannel do not exist in the older form");
            return std::nullopt;
        }
    }
    // The launcher first decodes the last 1972 bytes as the current form, so an older file needs
    // that many bytes, and a random IV gives a block whose current-form decoding says "older".
    if (body.size() + dat::tailSize(ExeForm::Older) < dat::tailSize(ExeForm::Current)) {
        *error = QStringLiteral("an older-form file needs at least %1 bytes of skin, extension or "
                                "required files before its configuration block")
                     .arg(dat::tailSize(ExeForm::Current) - dat::tailSize(ExeForm::Older));
        return std::nullopt;
    }
    for (int attempt = 0; attempt < 64; ++attempt) {
        QByteArray file = body + encodeConfigBlock(record, ExeForm::Older) +
                          QByteArray(dat::kTrailingBytes, '\0');
        if (decidedForm(file) == ExeForm::Older)
            return file;
    }
    *error = QStringLiteral("no configuration block was found that the launcher reads as the older "
                            "form");
    return std::nullopt;
}

} // namespace qor
