/*
 * Reads, parses and writes the game directory's version record, stored as one compact JSON object
 * line in the ANSI code page, and compares dotted version strings. readVersionRecord tells a
 * missing file (success with no record) apart from one that cannot be read or parsed (failure).
 */
#include "update/version_record.h"

#include "codec/ansi_text.h"
#include "model/json_access.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace qor {

Result<std::optional<TVersionRecord>> readVersionRecord(const QString& fileName) {
    QFile file(fileName);
    // A missing file is not an error: success with an empty optional.
    if (!file.exists())
        return std::optional<TVersionRecord>();
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    // A record is one short line; anything longer is not one.
    std::optional<TVersionRecord> record = parseVersionRecord(file.read(64 * 1024));
    if (!record)
        return fail(QStringLiteral("%1 holds no JSON object").arg(fileName));
    return record;
}

std::optional<TVersionRecord> parseVersionRecord(QByteArrayView bytes) {
    const std::optional<QJsonObject> object = json::parseObject(fromAnsi(bytes));
    if (!object)
        return std::nullopt;
    return TVersionRecord{json::text(*object, u"version"), json::text(*object, u"FPathVersion"),
                          json::text(*object, u"cocospcver")};
}

Status writeVersionRecord(const QString& fileName, const TVersionRecord& record) {
    const QJsonObject object{{QStringLiteral("version"), record.version},
                             {QStringLiteral("FPathVersion"), record.FPathVersion},
                             {QStringLiteral("cocospcver"), record.cocospcver}};
    const QString line = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit. Failing to
    // open, write or commit all return the same error, carrying the file's error string.
    if (!file.open(QIODevice::WriteOnly) || file.write(toAnsi(line) + "\r\n") < 0 || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
    return {};
}

bool CheckVersionNeedUpate(const QString& installed, const QString& listed, bool cocosMode) {
    if (cocosMode)
        return false;
    // An empty installed version against a non-empty listed one is decided here, before the parts
    // are compared.
    if (installed.isEmpty() && !listed.isEmpty())
        return true;
    const QStringList have = installed.split(u'.');
    const QStringList want = listed.split(u'.');
    // Only the listed parts drive the loop, so extra installed parts are ignored: installed
    // "1.2.3" against listed "1.2" needs nothing. The loop does not stop at a larger installed
    // part: "2.0" against "1.5" gives 2 ≥ 1, then 0 < 5, so it returns true.
    for (qsizetype i = 0; i < want.size(); ++i) {
        // An empty listed part, as in "1..2", is skipped rather than read as 0.
        if (want[i].isEmpty())
            continue;
        const qint32 a = json::toInt(want[i]);
        const qint32 b = i < have.size() ? json::toInt(have[i]) : 0;
        if (b < a)
            return true;
    }
    return false;
}

} // namespace qor
