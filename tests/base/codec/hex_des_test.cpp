/*
 * Tests the hex DES text form. Each 8-byte block is plain DES under the first 8 key bytes, padding
 * always adds at least one byte, so n bytes become (n/8+1)*16 lowercase hex digits. Decoding
 * accepts uppercase and drops a trailing odd digit or partial block. It then strips trailing bytes
 * whose values lie from 0 to 8. Errors come back as fixed English texts inside a Result.
 */
#include "codec/ansi_text.h"
#include "codec/hex_des.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

// The key the files in the field are written with.
static constexpr QByteArrayView kStoreDefaultKey = "qtvaBomdHk";

using namespace qor;

// 16 bytes plus a whole padding block make 3 blocks, which is 48 digits.
TEST(HexDes, SixteenBytesGiveAWholeBlockOfPaddingAs48LowerCaseDigits) {
    const Result<QString> hex = EncodeHexText("0123456789abcdef", kStoreDefaultKey);
    ASSERT_TRUE(hex);
    EXPECT_EQ(hex->size(), 48);
    EXPECT_EQ(*hex, hex->toLower());
    EXPECT_EQ(DecodeHexText(*hex, kStoreDefaultKey).valueOr({}), "0123456789abcdef");
}

// Only the first 8 key bytes are used, and a single plain block still gets a second block of
// padding.
TEST(HexDes, EachBlockIsPlainDesUnderTheFirstEightKeyBytes) {
    // The classic DES example: key 133457799BBCDFF1, 0123456789ABCDEF -> 85E813540F0AB405.
    const QByteArray key = QByteArray::fromHex("133457799BBCDFF1") + "ignored";
    const Result<QString> hex = EncodeHexText(QByteArray::fromHex("0123456789ABCDEF"), key);
    ASSERT_TRUE(hex);
    EXPECT_EQ(hex->first(16), "85e813540f0ab405");
    EXPECT_EQ(hex->size(), 32); // the padding block follows
}

TEST(HexDes, RoundTripsAndTheEncodersRefusal) {
    const QByteArray store =
        toAnsi(QStringLiteral(R"({"Username":[{"acount":"玩家一","Pw":"","gSrvid":"12"}]})"));
    for (const QByteArray& plain : {QByteArray(), QByteArray("a"), QByteArray("1234567"),
                                    QByteArray("12345678"), QByteArray("123456789"), store}) {
        const Result<QString> hex = EncodeHexText(plain, kStoreDefaultKey);
        ASSERT_TRUE(hex) << plain.toStdString();
        EXPECT_EQ(hex->size(), (plain.size() / 8 + 1) * 16);
        EXPECT_EQ(DecodeHexText(*hex, kStoreDefaultKey).valueOr("?"), plain) << plain.toStdString();
        EXPECT_EQ(DecodeHexText(hex->toUpper(), kStoreDefaultKey).valueOr("?"), plain);
    }
    // A plain text ending in a zero byte is refused with this exact message, since decoding would
    // strip that byte.
    const Result<QString> refused = EncodeHexText(QByteArray("abc\0", 4), kStoreDefaultKey);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Error: the last char is NULL char.");
}

// From "abc\t" followed by 00 08 01 05, the four trailing bytes are all 0 to 8 and are stripped.
// The tab (9) stops the stripping.
TEST(HexDes, DecodingStripsEveryTrailingByteFromZeroToEight) {
    const QByteArray plain("abc\x09\x00\x08\x01\x05", 8);
    const QString hex = EncodeHexText(plain, kStoreDefaultKey).valueOr({});
    EXPECT_EQ(DecodeHexText(hex, kStoreDefaultKey).valueOr("?"), QByteArray("abc\x09"));
}

TEST(HexDes, DamagedHexText) {
    const QString good = EncodeHexText("remembered accounts", kStoreDefaultKey).valueOr({});
    // "remembered accounts" is 19 bytes in 3 blocks. Removing 2 digits leaves 2 whole blocks, and
    // their 16 bytes come back as data. Anything other than hex digits fails, an empty text gives
    // empty bytes, and a wrong key gives other bytes rather than an error.
    EXPECT_EQ(DecodeHexText(good + "f", kStoreDefaultKey).valueOr("?"), "remembered accounts");
    // A partial last block is ignored: the last whole block is data, not padding.
    EXPECT_EQ(DecodeHexText(good.chopped(2), kStoreDefaultKey).valueOr("?"), "remembered accou");
    for (const QString& bad : {good + "g", QString(" ") + good,
                               good.first(10) + "-" + good.sliced(11), QStringLiteral("十六")}) {
        const Result<QByteArray> plain = DecodeHexText(bad, kStoreDefaultKey);
        ASSERT_FALSE(plain);
        EXPECT_EQ(plain.error(), "Error: not a Hex String");
    }
    EXPECT_EQ(DecodeHexText(QString(), kStoreDefaultKey).valueOr("?"), QByteArray());
    EXPECT_NE(DecodeHexText(good, "other key").valueOr({}), "remembered accounts");
}
