/*
 * Tests the account request texts. It covers compact JSON, the sorted name=value text that is
 * signed, HMAC-SHA1 against known vectors and an independent implementation, device information
 * encoding, and trimming. Each expected text is spelled out byte for byte, so any change in
 * ordering, escaping or number formatting fails here.
 */
#include "account/build_sign.h"
#include "account/compact_json.h"
#include "account/request_text.h"
#include "independent_hmac.h"
#include "qstring_printer.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qor;

using qor::test::independentHmac;

TEST(CompactJson, EscapesOnlyQuoteBackslashAndZeroAndWritesNoBlanks) {
    const QJsonObject object{
        {QStringLiteral("na\"me"),
         QStringLiteral("a\\b") + QChar(0) + QStringLiteral("\n\t\x01/中")},
        {QStringLiteral("n"), QJsonArray{12, -5, 0, 1.5, 1099511627776.0, true, QJsonValue()}},
        {QStringLiteral("o"), QJsonObject{{QStringLiteral("k"), QStringLiteral("v w")}}},
    };
    // Members come out sorted by name, and only quote, backslash and the zero character are
    // escaped. Line break, tab, 0x01 and the UTF-8 of 中 stay raw, and the large double prints
    // without a fraction.
    EXPECT_EQ(compactJson(object), QByteArray("{\"n\":[12,-5,0,1.5,1099511627776,true,null],"
                                              "\"na\\\"me\":\"a\\\\b\\u0000\n\t\x01/\xE4\xB8\xAD\","
                                              "\"o\":{\"k\":\"v w\"}}"));
    EXPECT_EQ(compactJson(QJsonObject()), "{}");
}

TEST(BuildSign, OrdersNamesIgnoringCaseAndSignsPlainValues) {
    // The password sign-in's members in the order the service expects.
    const QJsonObject login{{"username", "u"},       {"password", "p"},  {"game_id", 12},
                            {"appid", 345},          {"device_id", "d"}, {"promote_id", "0"},
                            {"_device_info", "%7B+"}};
    EXPECT_EQ(signText(login), "_device_info=%7B+&appid=345&device_id=d&game_id=12&password=p&"
                               "promote_id=0&username=u");
    // Names sort ignoring case, so "_c" precedes "A", "a_" and "b"; string values go in unescaped.
    EXPECT_EQ(signText({{"b", "x\"y"}, {"A", 1}, {"_c", "中"}, {"a_", 2.5}}),
              "_c=中&A=1&a_=2.5&b=x\"y");

    const QJsonObject sendsms{{"phone", "13800000000"}, {"game_id", 12}, {"appid", 345}};
    EXPECT_EQ(signText(sendsms), "appid=345&game_id=12&phone=13800000000");
    // The keys cover one byte, multibyte UTF-8 and a key longer than the 64-byte HMAC block.
    for (const QString& key :
         {QStringLiteral("k"), QStringLiteral("应用密钥"), QString(100, 'x')}) {
        const QString sign = BuildSign(sendsms, key);
        EXPECT_EQ(sign, independentHmac(key, "appid=345&game_id=12&phone=13800000000"));
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{40}$").match(sign).hasMatch());
    }
}

TEST(BuildSign, HmacSha1MatchesPublishedVectors) {
    EXPECT_EQ(hmacSha1(QByteArray(20, '\x0b'), "Hi There").toHex(),
              "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(
        hmacSha1(QByteArray(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")
            .toHex(),
        "aa4ae5e15272d00e95705637ce8a3b55ed402112");
}

TEST(RequestText, DeviceInfoEncoding) {
    const struct {
        QString text;
        QString encoded;
    } cases[] = {
        {"AZaz09!$'()*-.@_", "AZaz09!$'()*-.@_"},          {"a b", "a+b"},      {"+", "%2B"},
        {"{}~\":,/=&%", "%7B%7D%7E%22%3A%2C%2F%3D%26%25"}, {"中", "%E4%B8%AD"}, {"\n", "%0A"},
        {"{\"k\":\"v w\"}", "%7B%22k%22%3A%22v+w%22%7D"},
    };
    // Letters, digits and !$'()*-.@_ stay as they are and a blank becomes +; anything else, +
    // included, becomes upper-case %XX of its UTF-8 bytes.
    for (const auto& c : cases)
        EXPECT_EQ(encodeDeviceInfo(c.text), c.encoded) << c.text.toStdString();
}

TEST(RequestText, TrimRemovesBlanksAndControlCharactersAtTheEndsOnly) {
    EXPECT_EQ(trimBlanks(QStringLiteral(" \t\x01 13800000000 \r\n")), "13800000000");
    EXPECT_EQ(trimBlanks(QStringLiteral(" a b ")), "a b");
    // Ideographic spaces survive, so this is not general Unicode whitespace trimming.
    EXPECT_EQ(trimBlanks(QStringLiteral("\u3000玩家\u3000")), QStringLiteral("\u3000玩家\u3000"));
    EXPECT_EQ(trimBlanks(QStringLiteral(" \t ")), "");
}
