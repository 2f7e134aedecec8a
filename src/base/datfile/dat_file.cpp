/*
 * Reads and builds the whole .dat layout around the configuration record. readDatFile gets the
 * record first, because its SkinSize and ExtraSize place the skin at offset 0, the extension block
 * after it, and the required-file entries from their sum up to the configuration tail.
 * readSkinBlock then needs the info that readDatFile returned. buildDat writes the same order:
 * skin, extension, each entry's header and data, the configuration block and 8 zero bytes. It also
 * checks the form the launcher would decide.
 */
#include "datfile/dat_file.h"

#include "codec/zlib_stream.h"
#include "datfile/config_block.h"
#include "datfile/extension_block.h"
#include "datfile/skin_block.h"

#include <QBuffer>
#include <QIODevice>

namespace qor {

Result<DatFileInfo> readDatFile(QIODevice& dat, std::optional<ExeForm> decided) {
    Result<ConfigRecord> config = readConfigRecord(dat, decided);
    if (!config)
        return fail(config.error());
    DatFileInfo info;
    info.form = config->form;
    info.record = std::move(config->record);

    const qint64 skinSize = info.record.SkinSize();
    const qint64 extraSize = info.record.ExtraSize();
    const qint64 tailStart = dat.size() - dat::tailSize(info.form);
    // readConfigRecord already required the file to hold the tail, so tailStart is not negative; a
    // current-form file of 10000 bytes has tailStart 8020, so SkinSize 5000 with ExtraSize 4000
    // fails.
    if (skinSize < 0 || extraSize < 0 || skinSize + extraSize > tailStart)
        return fail(QStringLiteral("SkinSize %1 and ExtraSize %2 do not fit a file of %3 bytes")
                        .arg(skinSize)
                        .arg(extraSize)
                        .arg(dat.size()));
    // An extension block that is absent or not ours leaves the field empty and does not fail the
    // read.
    info.extension = readExtensionBlock(dat, info.record);
    info.requiredOffset = skinSize + extraSize;
    Result<QList<RequiredFileEntry>> entries =
        listRequiredFiles(dat, info.requiredOffset, tailStart);
    if (!entries)
        return fail(entries.error());
    info.required = std::move(*entries);
    return info;
}

Result<QByteArray> readSkinBlock(QIODevice& dat, const DatFileInfo& info) {
    const qint64 size = info.record.SkinSize();
    if (!dat.seek(0))
        return fail(QStringLiteral("cannot read the skin block: %1").arg(dat.errorString()));
    QByteArray block = dat.read(size);
    if (block.size() != size)
        return fail(QStringLiteral("cannot read the skin block: %1").arg(dat.errorString()));
    return block;
}

namespace {

// The form the launcher would decide for these bytes.
std::optional<ExeForm> decidedForm(const QByteArray& file) {
    // QBuffer needs a non-const array, hence the copy; reading with no decision runs the same form
    // test as the launcher's first read.
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const Result<ConfigRecord> config = readConfigRecord(buffer, std::nullopt);
    return config ? std::optional<ExeForm>(config->form) : std::nullopt;
}

} // namespace

Result<QByteArray> buildDat(const DatContents& contents) {
    const QByteArray skin = contents.skin.isEmpty() ? QByteArray() : encodeSkinBlock(contents.skin);
    const QByteArray extra =
        contents.extension ? encodeExtensionBlock(*contents.extension) : QByteArray();

    QByteArray body = skin + extra;
    for (const RequiredFileSource& source : contents.required) {
        RequiredFileHeader header = source.header;
        const QByteArray data = header.compressed ? zlibCompress(source.data) : source.data;
        // The header records the stored length, which is the compressed length when the entry asks
        // for compression.
        header.size = static_cast<quint32>(data.size());
        const Result<QByteArray> encoded = header.encode();
        if (!encoded)
            return fail(QStringLiteral("required file: %1").arg(encoded.error()));
        body += *encoded + data;
    }

    ExecutableStructure record = contents.record;
    record.setInteger(ExeField::SkinSize, static_cast<qint32>(skin.size()));
    record.setInteger(ExeField::ExtraSize, static_cast<qint32>(extra.size()));

    if (contents.form == ExeForm::Current) {
        if (readsAsOlderForm(record))
            return fail(QStringLiteral(
                "the launcher would read this file as the older form: a current-"
                "form file with an extension block needs a non-zero numeric GameId"));
        return body + encodeConfigBlock(record, ExeForm::Current) +
               QByteArray(dat::kTrailingBytes, '\0');
    }

    // Older-form encoding keeps only the first kOlderSize bytes, so a non-zero byte beyond them
    // would be dropped from the file; it is refused instead.
    for (int i = ExecutableStructure::kOlderSize; i < ExecutableStructure::kSize; ++i) {
        if (record.bytes()[i] != '\0')
            return fail(QStringLiteral(
                "SdkAppKey, SdkAppId and SdkChannel do not exist in the older form"));
    }
    // The launcher first decodes the last 1972 bytes as the current form, so an older file needs
    // that many bytes, and a random IV gives a block whose current-form decoding says "older".
    if (body.size() + dat::tailSize(ExeForm::Older) < dat::tailSize(ExeForm::Current))
        return fail(QStringLiteral("an older-form file needs at least %1 bytes of skin, extension "
                                   "or required files before its configuration block")
                        .arg(dat::tailSize(ExeForm::Current) - dat::tailSize(ExeForm::Older)));
    // Each attempt encodes afresh with a new IV, and a file is kept only once decidedForm, the
    // launcher's own test, reads it as older; after 64 failures the build gives up.
    for (int attempt = 0; attempt < 64; ++attempt) {
        QByteArray file = body + encodeConfigBlock(record, ExeForm::Older) +
                          QByteArray(dat::kTrailingBytes, '\0');
        if (decidedForm(file) == ExeForm::Older)
            return file;
    }
    return fail(QStringLiteral("no configuration block was found that the launcher reads as the "
                               "older form"));
}

} // namespace qor
