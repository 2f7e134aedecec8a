/*
 * Tests the device information sent with account requests: the JSON built from the record's SDK
 * fields and DeviceFacts, the local clock reading, and the device id. Fixed facts make the
 * expected object exact, while live readings are checked only for shape and stability.
 */
#include "account/device_info.h"

#include "dat_fixture.h"
#include "datfile/executable_structure.h"
#include "qstring_printer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qor;

TEST(DeviceInformation, EveryMemberIsATextAndTheSystemTextIsTrimmed) {
    const ExecutableStructure record =
        test::recordWith({{ExeField::SdkAppId, QStringLiteral("sdk-77")},
                          {ExeField::SdkChannel, QStringLiteral("渠道")}});
    DeviceFacts facts;
    facts.systemVersion = QStringLiteral("Windows10  ");
    facts.adapterAddress = QStringLiteral("00-1A-2B-3C-4D-5E");
    facts.screenWidth = 1920;
    facts.screenHeight = 1080;
    facts.clockSeconds = 1714550400;
    const QString text = deviceInformationText(record, facts);
    EXPECT_FALSE(text.contains(u' ')) << "compact form";

    // Every number appears as a JSON string, and model and os both take the system version with
    // its trailing blanks removed.
    const QJsonObject expectedDevice{
        {"type", "pc"},    {"model", "Windows10"}, {"id", "00-1A-2B-3C-4D-5E"},
        {"width", "1920"}, {"height", "1080"},     {"os", "Windows10"}};
    const QJsonObject expected{{"appid", "sdk-77"},       {"channel", QStringLiteral("渠道")},
                               {"net_type", "UNKNOWN"},   {"sdk_ver", "1.0.0"},
                               {"app_ver", "1.0.0"},      {"time", "1714550400"},
                               {"device", expectedDevice}};
    EXPECT_EQ(QJsonDocument::fromJson(text.toUtf8()).object(), expected);

    facts.adapterAddress.clear();
    // An empty adapter address still yields the id member, as an empty string.
    EXPECT_TRUE(deviceInformationText(record, facts).contains(u"\"id\":\"\""));
}

TEST(DeviceInformation, ClockIsTheLocalReadingCountedAsUtc) {
    const QDateTime local(QDate(2024, 5, 1), QTime(8, 0), Qt::LocalTime);
    // The local wall-clock reading is counted as if it were UTC, so the test machine's time zone
    // does not change this number.
    EXPECT_EQ(localClockSeconds(local), 1714550400); // 2024-05-01 08:00:00 as if UTC
    const DeviceFacts facts = readDeviceFacts(800, 600);
    EXPECT_EQ(facts.screenWidth, 800);
    // Five seconds allow for the clock moving between the two readings.
    EXPECT_LE(std::abs(facts.clockSeconds - localClockSeconds()), 5);
}

TEST(DeviceId, IsBase64OfProcessorTextFollowedByAdapterAddress) {
    EXPECT_EQ(deviceId("000306A9001008007FBAE3FFBFEBFBFF", "00-1A-2B-3C-4D-5E"),
              QByteArray("000306A9001008007FBAE3FFBFEBFBFF00-1A-2B-3C-4D-5E").toBase64());
    EXPECT_EQ(deviceId("AB", ""), "QUI=");

    // The live id must decode to 32 upper-case hex digits, optionally followed by six
    // hyphen-joined hex pairs, and must be the same on every call.
    const QByteArray decoded = QByteArray::fromBase64(deviceId().toLatin1());
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}([0-9A-F]{2}(-[0-9A-F]{2}){5})?$")
                    .match(QString::fromLatin1(decoded))
                    .hasMatch())
        << decoded.toStdString();
    EXPECT_EQ(deviceId(), deviceId());
}
