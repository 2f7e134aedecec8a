/*
 * Tests the env file container: an 8-byte fixed header, then the text padded to whole 32-bit
 * words, then a length word, all encrypted with XXTEA under a text key. Files from encodeEnvFile
 * are read back both by decodeEnvFile and by referenceDecode, a decoder written separately, so a
 * shared mistake in the two halves of the code under test cannot hide. decodeEnvFile returns a
 * Result, and its error text names the check that failed: header, word count or length word.
 */
#include "codec/env_container.h"
#include "codec/xxtea.h"
#include "independent_xxtea.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdint>

// The key the files in the field are written with.
static constexpr QByteArrayView kEnvFileDefaultKey = "Km7Wq2Rd9X";

using namespace qor;
using qor::test::referenceDecode;

// Decrypting after encrypting restores both words, so the two calls are inverses.
TEST(Xxtea, KnownVectorOfTwoZeroWordsUnderTheZeroKey) {
    std::uint32_t words[2] = {0, 0};
    xxteaEncrypt(words, XxteaKey{0, 0, 0, 0});
    EXPECT_EQ(words[0], 0x053704abu);
    EXPECT_EQ(words[1], 0x575d8c80u);
    xxteaDecrypt(words, XxteaKey{0, 0, 0, 0});
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0u);
}

// Data is rounded up to whole 4-byte words. For 13 bytes: 16 data bytes, plus 8 for the header and
// 4 for the length word, gives 28.
TEST(EnvContainer, SizeIsTheHeaderPlusTheDataWordsPlusTheLengthWord) {
    const struct {
        qsizetype textBytes;
        qsizetype fileBytes;
    } cases[] = {{0, 12}, {1, 16}, {11, 24}, {12, 24}, {13, 28}, {4096, 8 + 4096 + 4}};
    // Every case through the independent decoder too.
    for (const auto& c : cases) {
        const QByteArray text(c.textBytes, 'a');
        const QByteArray file = encodeEnvFile(text, kEnvFileDefaultKey);
        EXPECT_EQ(file.size(), c.fileBytes) << c.textBytes;
        EXPECT_TRUE(file.startsWith("xqLy1AgN"));
        // valueOr("?") makes a failed decode show up as "?" rather than empty text.
        EXPECT_EQ(decodeEnvFile(file, kEnvFileDefaultKey).valueOr("?"), text) << c.textBytes;
        EXPECT_EQ(referenceDecode(file, "Km7Wq2Rd9X"), text) << c.textBytes;
    }
}

TEST(EnvContainer, ChineseJsonReadsBackWithAnIndependentDecoder) {
    const QJsonObject object{{"title", QStringLiteral("青云志一区")},
                             {"user_name", QStringLiteral("玩家_01")},
                             {"port", 7100},
                             {"srvname", QStringLiteral("电信【火爆】")}};
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    ASSERT_TRUE(json.contains("青云志一区")); // written as it is, not escaped
    const QByteArray file = encodeEnvFile(json, kEnvFileDefaultKey);

    const std::optional<QByteArray> independent = referenceDecode(file, "Km7Wq2Rd9X");
    ASSERT_TRUE(independent);
    EXPECT_EQ(*independent, json);
    EXPECT_EQ(QJsonDocument::fromJson(*independent).object(), object);
    EXPECT_EQ(decodeEnvFile(file, kEnvFileDefaultKey).valueOr({}), json);
}

TEST(EnvContainer, DamagedFilesGiveAReason) {
    const QByteArray good = encodeEnvFile(R"({"a":"b"})", kEnvFileDefaultKey);
    QByteArray flipped = good;
    // One flipped bit changes every decrypted word, so the length check is the one that fails.
    flipped[flipped.size() - 1] ^= 0x40; // spreads over every word, the length word included
    const struct {
        const char* what;
        QByteArray file;
        QByteArrayView key;
        const char* reason;
    } cases[] = {
        {"empty", {}, kEnvFileDefaultKey, "header"},
        {"other header", "xqLy1AgM" + good.sliced(8), kEnvFileDefaultKey, "header"},
        {"header only", good.first(8), kEnvFileDefaultKey, "whole number of words"},
        {"cut", good.chopped(1), kEnvFileDefaultKey, "whole number of words"},
        {"flipped bit", flipped, kEnvFileDefaultKey, "length word"},
        {"other key", good, "Km7Wq2Rd9Y", "length word"},
    };
    // Each damaged file must fail, with an error text containing that case's reason fragment.
    for (const auto& c : cases) {
        const Result<QByteArray> text = decodeEnvFile(c.file, c.key);
        ASSERT_FALSE(text) << c.what;
        EXPECT_TRUE(text.error().contains(QLatin1String(c.reason)))
            << c.what << ": " << text.error().toStdString();
    }
}
