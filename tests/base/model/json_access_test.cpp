/*
 * Checks the JSON helpers. text renders any scalar as a string, integer reads a value as a 32-bit
 * int and gives 0 when it cannot, toInt parses decimal text with a fallback chosen by the caller,
 * and parseObject accepts only one complete top-level object. Each row of the case table names one
 * key with the text and the integer expected for it.
 */
#include "model/json_access.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace qor;

TEST(JsonAccess, ValuesReadAsTextAndAsInteger) {
    const QJsonObject d =
        QJsonDocument::fromJson(R"({"int": 12, "neg": -7, "frac": 2.5, "big": 3000000000,
            "huge": 1e300, "numText": "42", "paddedText": " 42 ", "word": "abc", "mixed": "12abc",
            "fracText": "2.5", "overflowText": "99999999999", "yes": true, "no": false,
            "nothing": null, "list": [1], "object": {"a": 1}, "empty": "",
            "id": 12345678901234567, "maxId": 9223372036854775807, "minId": -9223372036854775808,
            "zero": 0, "negZero": -0.0, "wholeDouble": 3.0, "past64": 1e19})")
            .object();
    struct Case {
        const char16_t* key;
        QString text;
        qint32 integer;
    };
    // By this table, integer truncates a fractional number (2.5 gives 2) but rejects fractional
    // text, trims spaces around numeric text, maps true to 1, and gives 0 for anything outside 32
    // bits, even integers whose text keeps every digit. Null, arrays, objects and missing keys
    // give empty text.
    const Case cases[] = {
        {u"int", "12", 12},
        {u"neg", "-7", -7},
        {u"frac", "2.5", 2},
        {u"big", "3000000000", 0}, // outside 32 bits
        {u"huge", "1e+300", 0},
        {u"numText", "42", 42},
        {u"paddedText", " 42 ", 42},
        {u"word", "abc", 0},
        {u"mixed", "12abc", 0},
        {u"fracText", "2.5", 0},
        {u"overflowText", "99999999999", 0},
        {u"yes", "true", 1},
        {u"no", "false", 0},
        {u"nothing", "", 0},
        {u"list", "", 0},
        {u"object", "", 0},
        {u"empty", "", 0},
        {u"missing", "", 0},
        // Integers keep every digit, also beyond the 2^53 a double holds exactly.
        {u"id", "12345678901234567", 0},
        {u"maxId", "9223372036854775807", 0},
        {u"minId", "-9223372036854775808", 0},
        {u"zero", "0", 0},
        {u"negZero", "0", 0},
        {u"wholeDouble", "3", 3},
        {u"past64", "1e+19", 0},
    };
    for (const Case& c : cases) {
        const QStringView key(c.key);
        // The key is streamed into the failure message, so a failing row names its case.
        EXPECT_EQ(json::text(d, key), c.text) << key.toString().toStdString();
        EXPECT_EQ(json::integer(d, key), c.integer) << key.toString().toStdString();
    }

    EXPECT_TRUE(json::object(d, u"object"));
    EXPECT_FALSE(json::object(d, u"list"));
    EXPECT_FALSE(json::object(d, u"missing"));
    EXPECT_TRUE(json::array(d, u"list"));
    EXPECT_FALSE(json::array(d, u"object"));
}

TEST(JsonAccess, TextToIntegerWithFallback) {
    EXPECT_EQ(json::toInt(u"7000", -1), 7000);
    EXPECT_EQ(json::toInt(u"-2147483648", -1), -2147483648);
    // One past the 32-bit maximum returns the fallback rather than wrapping, and a hexadecimal
    // prefix is not accepted.
    EXPECT_EQ(json::toInt(u"2147483648", -1), -1);
    EXPECT_EQ(json::toInt(u"abc", -1), -1);
    EXPECT_EQ(json::toInt(u"", -1), -1);
    EXPECT_EQ(json::toInt(u"0x10", -1), -1);
}

TEST(JsonAccess, OnlyObjectsParse) {
    EXPECT_TRUE(json::parseObject(QStringLiteral(R"({"a":"中文"})")));
    // Empty text, an array, a bare string, a truncated object and text trailing an object all
    // fail.
    for (const char* text : {"", "[1,2]", "\"text\"", "{\"a\":", "not json", "{} trailing"})
        EXPECT_FALSE(json::parseObject(QString::fromUtf8(text))) << text;
}
