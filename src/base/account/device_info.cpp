/*
 * Gathers what a password sign-in reports about this PC. readDeviceFacts samples the system
 * version, adapter address and clock; deviceInformationText wraps those facts with the record's
 * SDK values into compact JSON; and deviceId derives an identifier from the processor and adapter
 * texts.
 */
#include "account/device_info.h"

#include "account/compact_json.h"
#include "account/request_text.h"
#include "datfile/executable_structure.h"
#include "device_identity.h"

#include <QJsonObject>

namespace qor {

qint64 localClockSeconds(const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    // Rebuilding the local date and time as UTC drops the zone offset: 08:00 local in a UTC+8 zone
    // counts as 08:00 UTC, 28800 seconds past the true epoch count.
    return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
}

DeviceFacts readDeviceFacts(int screenWidth, int screenHeight) {
    DeviceFacts facts;
    facts.systemVersion = QString::fromStdString(platform::TPCUserInfo().WindowsVertion());
    facts.adapterAddress = QString::fromStdString(platform::TMacAdressInfo().MacAdrress());
    facts.screenWidth = screenWidth;
    facts.screenHeight = screenHeight;
    facts.clockSeconds = localClockSeconds();
    return facts;
}

QString deviceInformationText(const ExecutableStructure& record, const DeviceFacts& facts) {
    const QString system = trimBlanks(facts.systemVersion);
    // The trimmed system text serves as both model and os, and the screen sizes and clock are
    // turned into strings before they go in.
    const QJsonObject device{
        {QStringLiteral("type"), QStringLiteral("pc")},
        {QStringLiteral("model"), system},
        {QStringLiteral("id"), facts.adapterAddress},
        {QStringLiteral("width"), QString::number(facts.screenWidth)},
        {QStringLiteral("height"), QString::number(facts.screenHeight)},
        {QStringLiteral("os"), system},
    };
    const QJsonObject info{
        {QStringLiteral("appid"), record.SdkAppId()},
        {QStringLiteral("channel"), record.SdkChannel()},
        {QStringLiteral("net_type"), QStringLiteral("UNKNOWN")},
        {QStringLiteral("sdk_ver"), QStringLiteral("1.0.0")},
        {QStringLiteral("app_ver"), QStringLiteral("1.0.0")},
        {QStringLiteral("time"), QString::number(facts.clockSeconds)},
        {QStringLiteral("device"), device},
    };
    return QString::fromUtf8(compactJson(info));
}

QString deviceId(const QString& processorText, const QString& adapterAddress) {
    // No separator goes between the two texts: "AB" and "CD" encode "ABCD" as "QUJDRA==".
    return QString::fromLatin1((processorText + adapterAddress).toUtf8().toBase64());
}

QString deviceId() {
    return deviceId(QString::fromStdString(platform::TCPUIDInfo().GetCPUIDstr()),
                    QString::fromStdString(platform::TMacAdressInfo().MacAdrress()));
}

} // namespace qor
