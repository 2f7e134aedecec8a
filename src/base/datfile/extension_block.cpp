#include "datfile/extension_block.h"

#include "codec/config_codec.h"
#include "datfile/executable_structure.h"

#include <QIODevice>
#include <QJsonDocument>

namespace qor {

namespace {

// The block's own password and signature (format constants).
constexpr QStringView kPassword = u"0E6B3F1A-92C4-4F7D-A8E5-3C1D7B9F2A64";
constexpr QByteArrayView kMagic = "QOREXT1\n";
// Far above any real block; keeps a damaged size from allocating the whole disk.
constexpr qint64 kMaxBlock = 1 << 20;

const ConfigCipher& cipher() {
    static const ConfigCipher instance(kPassword);
    return instance;
}

} // namespace

LauncherExtension LauncherExtension::defaults() {
    LauncherExtension e;
    e.account_base = QStringLiteral("https://127.0.0.1:8443");
    e.ip_page = QStringLiteral("http://127.0.0.1:8080/ip");
    e.pay_api = QStringLiteral("http://127.0.0.1:8080/pay");
    e.sdk_domain = QStringLiteral("http://127.0.0.1:8080");
    e.resource_ip = QStringLiteral("127.0.0.1");
    e.alphabet64 =
        QStringLiteral("qazwsxedcrfvtgbyhnujmikolpQAZWSXEDCRFVTGBYHNUJMIKOLP0987654321-_");
    e.coder_password = QStringLiteral("development-coder-pass");
    e.handshake_key1 = QStringLiteral("development-handshake-key-1");
    e.handshake_key2 = QStringLiteral("development-handshake-key-2");
    return e;
}

LauncherExtension LauncherExtension::fromJson(const QJsonObject& object) {
    LauncherExtension e = defaults();
    e.stored = object;
    const auto take = [&object](const char* key, QString& field) {
        const QJsonValue value = object.value(QLatin1StringView(key));
        if (value.isString())
            field = value.toString();
    };
    take("account_base", e.account_base);
    take("ip_page", e.ip_page);
    take("pay_api", e.pay_api);
    take("sdk_domain", e.sdk_domain);
    take("resource_ip", e.resource_ip);
    take("alphabet64", e.alphabet64);
    take("coder_password", e.coder_password);
    take("handshake_key1", e.handshake_key1);
    take("handshake_key2", e.handshake_key2);
    return e;
}

namespace extension {

QByteArray encode(const QJsonObject& object) {
    const QByteArray plain =
        kMagic.toByteArray() + QJsonDocument(object).toJson(QJsonDocument::Compact);
    return *cipher().encode(plain); // magic + "{}" is already longer than one block
}

std::optional<QJsonObject> decode(QByteArrayView block) {
    const std::optional<QByteArray> plain = cipher().decode(block);
    if (!plain || !plain->startsWith(kMagic))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArrayView(*plain).sliced(kMagic.size()).toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QJsonObject> read(QIODevice& dat, const ExecutableStructure& record) {
    const qint64 offset = record.SkinSize();
    const qint64 size = record.ExtraSize();
    if (offset < 0 || size <= 0 || size > kMaxBlock || offset + size > dat.size())
        return std::nullopt;
    if (!dat.seek(offset))
        return std::nullopt;
    const QByteArray block = dat.read(size);
    if (block.size() != size)
        return std::nullopt;
    return decode(block);
}

} // namespace extension
} // namespace qor
