#include "datfile/config_block.h"

#include "codec/config_codec.h"

#include <QIODevice>

namespace qor {

namespace {

const ConfigCipher& pass1() {
    static const ConfigCipher cipher(dat::kConfigPassword1);
    return cipher;
}

const ConfigCipher& pass2() {
    static const ConfigCipher cipher(dat::kConfigPassword2);
    return cipher;
}

bool readBlock(QIODevice& dat, ExeForm form, QByteArray& block, QString* error) {
    const qint64 size = dat.size();
    const int tail = dat::tailSize(form);
    if (size < tail) {
        *error =
            QStringLiteral("the file holds %1 bytes, fewer than the %2 of its configuration block")
                .arg(size)
                .arg(tail);
        return false;
    }
    if (!dat.seek(size - tail)) {
        *error =
            QStringLiteral("cannot seek to the configuration block: %1").arg(dat.errorString());
        return false;
    }
    block = dat.read(dat::configBlockSize(form));
    if (block.size() != dat::configBlockSize(form)) {
        *error = QStringLiteral("cannot read the configuration block: %1").arg(dat.errorString());
        return false;
    }
    return true;
}

bool readForm(QIODevice& dat, ExeForm form, ExecutableStructure& record, QString* error) {
    QByteArray block;
    if (!readBlock(dat, form, block, error))
        return false;
    std::optional<ExecutableStructure> decoded = decodeConfigBlock(block);
    if (!decoded) {
        *error = QStringLiteral("the configuration block cannot be decoded");
        return false;
    }
    record = std::move(*decoded);
    return true;
}

} // namespace

std::optional<ExecutableStructure> decodeConfigBlock(QByteArrayView block) {
    const std::optional<QByteArray> once = pass1().decode(block);
    if (!once)
        return std::nullopt;
    const std::optional<QByteArray> twice = pass2().decode(*once);
    if (!twice)
        return std::nullopt;
    return ExecutableStructure::fromBytes(*twice);
}

QByteArray encodeConfigBlock(const ExecutableStructure& record, ExeForm form) {
    const int size =
        form == ExeForm::Current ? ExecutableStructure::kSize : ExecutableStructure::kOlderSize;
    // Record sizes are multiples of 4 and far above one block, so encoding cannot fail.
    const QByteArray once = *pass2().encode(QByteArrayView(record.bytes()).first(size));
    return *pass1().encode(once);
}

bool readsAsOlderForm(const ExecutableStructure& currentDecoding) {
    return !currentDecoding.hasGameId() && currentDecoding.ExtraSize() != 0;
}

bool readConfigRecord(QIODevice& dat, std::optional<ExeForm>& decided, ExecutableStructure& record,
                      QString* error) {
    record.clear();
    QString ignored;
    if (!error)
        error = &ignored;
    if (decided)
        return readForm(dat, *decided, record, error);

    if (!readForm(dat, ExeForm::Current, record, error))
        return false;
    if (!readsAsOlderForm(record)) {
        decided = ExeForm::Current;
        return true;
    }
    record.clear();
    if (!readForm(dat, ExeForm::Older, record, error)) {
        record.clear();
        return false;
    }
    decided = ExeForm::Older;
    return true;
}

} // namespace qor
