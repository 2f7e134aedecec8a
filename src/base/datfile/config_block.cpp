/*
 * Reads and writes the configuration record at the end of a .dat file. readConfigRecord seeks to
 * the block that sits before the trailing bytes, removes the outer pass and then the inner one,
 * and parses the record. Without a decided form it tries the current form first and rereads as the
 * older form only when that decoding looks older. Encoding runs the two passes in the opposite
 * order, so decoding undoes it.
 */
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

// The block starts tail bytes before the end, and the 8 trailing bytes after it are never read;
// for a current-form file of 5000 bytes that is a seek to 3020 and a read of 1972.
Result<QByteArray> readBlock(QIODevice& dat, ExeForm form) {
    const qint64 size = dat.size();
    const int tail = dat::tailSize(form);
    if (size < tail)
        return fail(
            QStringLiteral("the file holds %1 bytes, fewer than the %2 of its configuration block")
                .arg(size)
                .arg(tail));
    if (!dat.seek(size - tail))
        return fail(
            QStringLiteral("cannot seek to the configuration block: %1").arg(dat.errorString()));
    QByteArray block = dat.read(dat::configBlockSize(form));
    if (block.size() != dat::configBlockSize(form))
        return fail(
            QStringLiteral("cannot read the configuration block: %1").arg(dat.errorString()));
    return block;
}

Result<ExecutableStructure> readForm(QIODevice& dat, ExeForm form) {
    const Result<QByteArray> block = readBlock(dat, form);
    if (!block)
        return fail(block.error());
    std::optional<ExecutableStructure> decoded = decodeConfigBlock(*block);
    if (!decoded)
        return fail(QStringLiteral("the configuration block cannot be decoded"));
    return std::move(*decoded);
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

Result<ConfigRecord> readConfigRecord(QIODevice& dat, std::optional<ExeForm> decided) {
    const ExeForm first = decided.value_or(ExeForm::Current);
    Result<ExecutableStructure> record = readForm(dat, first);
    if (!record)
        return fail(record.error());
    // A decided form is trusted as it is. Otherwise the current reading stands unless it looks
    // older, and then a failed older read fails the whole read, even though the current one
    // decoded.
    if (decided || !readsAsOlderForm(*record))
        return ConfigRecord{first, std::move(*record)};
    Result<ExecutableStructure> older = readForm(dat, ExeForm::Older);
    if (!older)
        return fail(older.error());
    return ConfigRecord{ExeForm::Older, std::move(*older)};
}

} // namespace qor
