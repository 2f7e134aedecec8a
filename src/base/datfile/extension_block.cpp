/*
 * Turns the encrypted extension block of a .dat file into launcher values. readExtensionBlock
 * finds the block through the record's SkinSize and ExtraSize. decodeExtensionBlock decrypts it
 * with one shared cipher and checks the magic prefix before parsing JSON.
 * LauncherExtension::fromJson then lays the object's values over the built-in defaults. The encode
 * functions do the reverse: they add the magic and encrypt.
 */
#include "datfile/extension_block.h"

#include "codec/config_codec.h"
#include "datfile/executable_structure.h"
#include "extension_defaults.h" // generated from the QOR_DEFAULT_* cache variables

#include <QIODevice>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <cmath>

namespace qor {

Q_LOGGING_CATEGORY(lcExtension, "qor.config")

namespace {

// The block's own password and signature (format constants).
constexpr QStringView kPassword = u"0E6B3F1A-92C4-4F7D-A8E5-3C1D7B9F2A64";
// Every decoded block must begin with these bytes; anything else counts as not ours before any
// JSON is parsed.
constexpr QByteArrayView kMagic = "QOREXT1\n";
// Far above any real block; keeps a damaged size from allocating the whole disk.
constexpr qint64 kMaxBlock = 1 << 20;

const ConfigCipher& cipher() {
    // Built on first use and shared by every later encode and decode.
    static const ConfigCipher instance(kPassword);
    return instance;
}

// Each key with its field, in the order of keys().
struct KeyField {
    const char* key;
    // A pointer to member, so one loop in fromJson can assign any text field by its key.
    QString LauncherExtension::*field;
};

constexpr KeyField kKeyFields[] = {
    {"update_key", &LauncherExtension::updateKey},
    {"account_base", &LauncherExtension::accountBase},
    {"ip_page", &LauncherExtension::ipPage},
    {"pay_api", &LauncherExtension::payApi},
    {"sdk_domain", &LauncherExtension::sdkDomain},
    {"resource_ip", &LauncherExtension::resourceIp},
    {"alphabet64", &LauncherExtension::alphabet64},
    {"coder_password", &LauncherExtension::coderPassword},
    {"handshake_key1", &LauncherExtension::handshakeKey1},
    {"handshake_key2", &LauncherExtension::handshakeKey2},
    {"env_key", &LauncherExtension::envKey},
    {"store_key", &LauncherExtension::storeKey},
};

constexpr QLatin1StringView kConnectionsKey("download_connections");

// The publisher's connection ceiling; a bad value must not stop the launcher.
int connectionsOf(const QJsonValue& value) {
    constexpr int kDefault = LauncherExtension::kDefaultConnections;
    // An absent key keeps the default without a warning; a present null, text or array value falls
    // through to the warning.
    if (value.isUndefined())
        return kDefault;
    const double number = value.toDouble(0.5);
    // Requiring isDouble rejects the text "8", and the 0.5 fallback would fail the whole-number
    // test anyway. So 16 gives 16, while 8.5 or 40 gives 8 with a warning.
    if (value.isDouble() && number >= LauncherExtension::kMinConnections &&
        number <= LauncherExtension::kMaxConnections && number == std::trunc(number))
        return int(number);
    qCWarning(lcExtension) << "extension block:" << kConnectionsKey << value
                           << "is no whole number from" << LauncherExtension::kMinConnections
                           << "to" << LauncherExtension::kMaxConnections << "- using" << kDefault;
    return kDefault;
}

} // namespace

LauncherExtension LauncherExtension::defaults() {
    LauncherExtension e;
    e.updateKey = QString::fromUtf8(builtin::kUpdateKey);
    e.accountBase = QString::fromUtf8(builtin::kAccountBase);
    e.ipPage = QString::fromUtf8(builtin::kIpPage);
    e.payApi = QString::fromUtf8(builtin::kPayApi);
    e.sdkDomain = QString::fromUtf8(builtin::kSdkDomain);
    e.resourceIp = QString::fromUtf8(builtin::kResourceIp);
    e.alphabet64 = QString::fromUtf8(builtin::kAlphabet64);
    e.coderPassword = QString::fromUtf8(builtin::kCoderPassword);
    e.handshakeKey1 = QString::fromUtf8(builtin::kHandshakeKey1);
    e.handshakeKey2 = QString::fromUtf8(builtin::kHandshakeKey2);
    e.envKey = QString::fromUtf8(builtin::kEnvKey);
    e.storeKey = QString::fromUtf8(builtin::kStoreKey);
    return e;
}

LauncherExtension LauncherExtension::fromJson(const QJsonObject& object) {
    // Starting from the defaults means any key missing from the object keeps its built-in value.
    LauncherExtension e = defaults();
    e.stored = object;
    for (const KeyField& k : kKeyFields) {
        const QJsonValue value = object.value(QLatin1StringView(k.key));
        // A key present with a number or other non-text value is ignored silently, unlike
        // download_connections.
        if (value.isString())
            e.*k.field = value.toString();
    }
    e.downloadConnections = connectionsOf(object.value(kConnectionsKey));
    return e;
}

const QStringList& LauncherExtension::keys() {
    // Built once from kKeyFields, so its order matches the table; download_connections is not
    // among the names.
    static const QStringList list = [] {
        QStringList names;
        for (const KeyField& k : kKeyFields)
            names.append(QLatin1StringView(k.key));
        return names;
    }();
    return list;
}

QByteArray encodeExtensionBlock(const QJsonObject& object) {
    return encodeExtensionText(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QByteArray encodeExtensionText(QByteArrayView json) {
    // The magic alone fills a cipher block, so the encoding cannot fail.
    return *cipher().encode(kMagic.toByteArray().append(json));
}

std::optional<QJsonObject> decodeExtensionBlock(QByteArrayView block) {
    const std::optional<QByteArray> plain = cipher().decode(block);
    if (!plain || !plain->startsWith(kMagic))
        return std::nullopt;
    QJsonParseError error{};
    // Parsing starts right after the magic; malformed text or a JSON array is refused just like
    // foreign bytes.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArrayView(*plain).sliced(kMagic.size()).toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QJsonObject> readExtensionBlock(QIODevice& dat, const ExecutableStructure& record) {
    // SkinSize serves as the block's offset, since the block follows the skin block at the start
    // of the file.
    const qint64 offset = record.SkinSize();
    const qint64 size = record.ExtraSize();
    // Both values are signed and may be damaged, so they are checked before seeking. With SkinSize
    // 5000 and ExtraSize 300, a 5200-byte file is refused because 5300 exceeds it.
    if (offset < 0 || size <= 0 || size > kMaxBlock || offset + size > dat.size())
        return std::nullopt;
    if (!dat.seek(offset))
        return std::nullopt;
    const QByteArray block = dat.read(size);
    // A short read is refused rather than decoded partially.
    if (block.size() != size)
        return std::nullopt;
    return decodeExtensionBlock(block);
}

} // namespace qor
