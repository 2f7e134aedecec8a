// qorpack store decode / store encode: the remembered-account store of a settings file, for
// support and tests, under the key the launcher uses (the build's store_key unless --key says).
// Support never sees a password: decode shows each one only as set or not.
#include "command.h"

#include "datfile/extension_block.h"
#include "model/json_access.h"
#include "settings/account_store.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace qor::pack {

namespace {

// The key of --key, or the build's built-in store_key.
Result<QByteArray> storeKey(const QStringList& args) {
    const Result<QString> key = keyOption(args, LauncherExtension::defaults().storeKey);
    if (!key)
        return fail(key.error());
    return store::keyBytes(*key);
}

// The store of the settings file, with its passwords as "<set>" or "".
Result<QJsonObject> shownStore(const QString& path, const QByteArray& key) {
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("%1: no such file").arg(path));
    const Result<IniFile> ini = IniFile::open(path);
    if (!ini)
        return fail(ini.error());
    const QString pams = ini->readString(profile::kStoreSection, profile::kStoreKey, QString());
    if (pams.isEmpty())
        return fail(QStringLiteral("%1: no remembered accounts (key \"pams\" of section \"UerID\")")
                        .arg(path));
    const Result<QString> text = store::decodeText(pams, key);
    if (!text)
        return fail(QStringLiteral("%1: %2").arg(path, text.error()));
    const Result<QJsonObject> stored = store::parse(*text);
    if (!stored)
        return fail(QStringLiteral("%1: %2").arg(path, stored.error()));

    QJsonArray shown;
    const QJsonArray entries = stored->value(store::kUsername).toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!entries[i].isObject())
            return fail(
                QStringLiteral("%1: remembered account %2 is no JSON object").arg(path).arg(i + 1));
        const QJsonObject entry = entries[i].toObject();
        shown.append(QJsonObject{
            {store::kAcount.toString(), store::text(entry, store::kAcount)},
            {store::kPw.toString(), store::text(entry, store::kPw).isEmpty() ? "" : "<set>"},
            {store::kGSrvid.toString(), store::text(entry, store::kGSrvid)},
            {store::kDip.toString(), store::text(entry, store::kDip)},
            {store::kComBoxId.toString(), json::integer(entry, store::kComBoxId)},
            {store::kPcSign.toString(), json::integer(entry, store::kPcSign)},
        });
    }
    return QJsonObject{{store::kUsername.toString(), shown}};
}

} // namespace

int storeDecode(const CommandLine& line) {
    if (line.args.isEmpty())
        return line.usageError(QStringLiteral("store decode needs a FILE.ini"));
    const Result<QByteArray> key = storeKey(line.args.mid(1));
    if (!key)
        return line.usageError(key.error());
    const Result<QJsonObject> shown = shownStore(line.args[0], *key);
    if (!shown)
        return exitWith(kDamaged, shown.error());
    const QByteArray text = QJsonDocument(*shown).toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return kOk;
}

int storeEncode(const CommandLine& line) {
    if (line.args.isEmpty())
        return line.usageError(QStringLiteral("store encode needs a STORE.json"));
    const Result<QByteArray> key = storeKey(line.args.mid(1));
    if (!key)
        return line.usageError(key.error());
    const Result<QByteArray> bytes = readFile(line.args[0]);
    if (!bytes)
        return exitWith(kFailed, bytes.error());
    const Result<QJsonObject> stored = store::parse(QString::fromUtf8(*bytes));
    if (!stored)
        return exitWith(kDamaged, QStringLiteral("%1: %2").arg(line.args[0], stored.error()));
    // The passwords as given: this is how tests and support make the stores of earlier launchers.
    const Result<QString> pams = store::encodeText(
        QString::fromUtf8(QJsonDocument(*stored).toJson(QJsonDocument::Compact)), *key);
    if (!pams)
        return exitWith(kDamaged, QStringLiteral("%1: %2").arg(line.args[0], pams.error()));
    std::printf("%s\n", qUtf8Printable(*pams));
    return kOk;
}

} // namespace qor::pack
