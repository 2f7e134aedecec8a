#include "codec/env_container.h"
#include "codec/xxtea.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The key the files in the field are written with.
static constexpr QByteArrayView kEnvFileDefaultKey = "Km7Wq2Rd9X";

using namespace qor;

namespace {

// A decoder written from the file format's description, independent of the one under test:
// words little-endian after the 8-byte header; the encryption runs 6 + 52/m cycles of
// sum += delta, e = (sum >> 2) & 3, then v[p] += MX for p = 0..m-1 with y = v[(p+1) mod m]
// and z the word updated just before. Undoing it walks the cycles and the words backwards.
std::optional<QByteArray> referenceDecode(const QByteArray& file, const char* keyText) {
    if (file.size() < 12 || !file.startsWith("xqLy1AgN") || (file.size() - 8) % 4 != 0)
        return std::nullopt;
    const auto byteAt = [&file](qsizetype i) { return std::uint32_t(std::uint8_t(file[i])); };
    std::vector<std::uint32_t> v;
    for (qsizetype i = 8; i < file.size(); i += 4)
        v.push_back(byteAt(i) | byteAt(i + 1) << 8 | byteAt(i + 2) << 16 | byteAt(i + 3) << 24);
    std::uint32_t key[4] = {};
    for (int i = 0; keyText[i] != 0; ++i)
        key[i / 4] |= std::uint32_t(std::uint8_t(keyText[i])) << (8 * (i % 4));

    const std::uint32_t m = std::uint32_t(v.size());
    const std::uint32_t cycles = 6 + 52 / m;
    if (m < 2) // XXTEA leaves a single word as it is
        return v[0] == 0 ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    std::vector<std::uint32_t> sums;
    std::uint32_t sum = 0;
    for (std::uint32_t c = 0; c < cycles; ++c)
        sums.push_back(sum += 0x9E3779B9);
    for (std::uint32_t c = cycles; c-- > 0;) {
        const std::uint32_t s = sums[c];
        const std::uint32_t e = (s >> 2) & 3;
        for (std::uint32_t p = m; p-- > 0;) {
            const std::uint32_t y = v[(p + 1) % m];
            const std::uint32_t z = v[(p + m - 1) % m];
            const std::uint32_t mx = (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
                                     ((s ^ y) + (key[(p & 3) ^ e] ^ z));
            v[p] -= mx;
        }
    }
    const std::uint32_t n = v.back();
    if (n > 4 * (m - 1))
        return std::nullopt;
    QByteArray text;
    for (std::uint32_t i = 0; i < n; ++i)
        text.append(char(v[i / 4] >> (8 * (i % 4))));
    return text;
}

} // namespace

TEST(Xxtea, KnownVectorOfTwoZeroWordsUnderTheZeroKey) {
    std::uint32_t words[2] = {0, 0};
    xxteaEncrypt(words, XxteaKey{0, 0, 0, 0});
    EXPECT_EQ(words[0], 0x053704abu);
    EXPECT_EQ(words[1], 0x575d8c80u);
    xxteaDecrypt(words, XxteaKey{0, 0, 0, 0});
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0u);
}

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
    for (const auto& c : cases) {
        const Result<QByteArray> text = decodeEnvFile(c.file, c.key);
        ASSERT_FALSE(text) << c.what;
        EXPECT_TRUE(text.error().contains(QLatin1String(c.reason)))
            << c.what << ": " << text.error().toStdString();
    }
}
