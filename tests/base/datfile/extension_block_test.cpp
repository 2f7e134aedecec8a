/*
 * Tests the launcher's extension block, a JSON object kept inside the data file. It checks encode
 * and decode round trips, including keys the launcher does not know. It checks how
 * LauncherExtension::fromJson maps keys to fields, uses defaults, and validates
 * download_connections. It also checks that foreign or altered bytes decode to no block, and that
 * readExtensionBlock finds the block from the record's sizes and refuses sizes that cannot fit.
 */
#include "datfile/extension_block.h"

#include "dat_fixture.h"

#include <QBuffer>
#include <QJsonArray>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

TEST(ExtensionBlock, RoundTripsKeepingUnknownKeys) {
    const QJsonObject object{{"account_base", "http://127.0.0.1:9000"},
                             {"future_key", QJsonArray{1, 2}},
                             {"handshake_key1", "钥匙"}};
    const std::optional<QJsonObject> decoded = decodeExtensionBlock(encodeExtensionBlock(object));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, object);

    // fromJson fills the fields it knows and keeps the whole object in `stored`, so unknown keys
    // survive.
    const LauncherExtension e = LauncherExtension::fromJson(*decoded);
    EXPECT_EQ(e.accountBase, "http://127.0.0.1:9000");
    EXPECT_EQ(e.handshakeKey1, QStringLiteral("钥匙"));
    // A key absent from the object takes its value from defaults().
    EXPECT_EQ(e.ipPage, LauncherExtension::defaults().ipPage);
    EXPECT_TRUE(e.stored.contains("future_key"));
    // Every key of the block has its field.
    EXPECT_EQ(LauncherExtension::keys().size(), 12);
    QJsonObject all;
    // Each key is given the value key plus "!", so a field ending in "!" whose remainder is a key
    // shows that the field was filled from a key of keys().
    for (const QString& key : LauncherExtension::keys())
        all.insert(key, key + u'!');
    const LauncherExtension each = LauncherExtension::fromJson(all);
    for (const QString& value :
         {each.updateKey, each.accountBase, each.ipPage, each.payApi, each.sdkDomain,
          each.resourceIp, each.alphabet64, each.coderPassword, each.handshakeKey1,
          each.handshakeKey2, each.envKey, each.storeKey})
        EXPECT_TRUE(value.endsWith(u'!') && all.contains(value.chopped(1))) << value.toStdString();
}

TEST(ExtensionBlock, DefaultsAreLoopbackAndTheAccountServiceUsesHttps) {
    const LauncherExtension e = LauncherExtension::defaults();
    EXPECT_TRUE(e.accountBase.startsWith("https://127.0.0.1"));
    EXPECT_TRUE(e.updateKey.isEmpty()); // update lists are not signed unless a key is set
    EXPECT_EQ(e.alphabet64.size(), 64);
    // The keys the game clients and existing settings files use.
    EXPECT_EQ(e.envKey, "Km7Wq2Rd9X");
    EXPECT_EQ(e.storeKey, "qtvaBomdHk");
    // Turning the alphabet into a set shows that its 64 characters are all different.
    EXPECT_EQ(QSet<QChar>(e.alphabet64.begin(), e.alphabet64.end()).size(), 64);
    // A known key holding something other than a text keeps its default.
    EXPECT_EQ(LauncherExtension::fromJson({{"ip_page", 5}}).ipPage, e.ipPage);
}

TEST(ExtensionBlock, DownloadConnectionsAreAWholeNumberFrom1To32ElseTheDefault) {
    EXPECT_EQ(LauncherExtension::defaults().downloadConnections, 8);
    EXPECT_EQ(LauncherExtension::fromJson({}).downloadConnections, 8);
    // Only a whole number from 1 to 32 is taken, written in any JSON number form such as 4.0 or
    // 1e1. Fractions, values out of range, texts, null, booleans and arrays all fall back to 8.
    const struct {
        const char* json; // the block's text
        int connections;
    } cases[] = {
        {R"({"download_connections": 1})", 1},     {R"({"download_connections": 32})", 32},
        {R"({"download_connections": 4.0})", 4},   {R"({"download_connections": 1e1})", 10},
        {R"({"download_connections": 0})", 8},     {R"({"download_connections": 33})", 8},
        {R"({"download_connections": -4})", 8},    {R"({"download_connections": 2.5})", 8},
        {R"({"download_connections": 1e300})", 8}, {R"({"download_connections": "4"})", 8},
        {R"({"download_connections": null})", 8},  {R"({"download_connections": true})", 8},
        {R"({"download_connections": [4]})", 8},
    };
    for (const auto& c : cases) {
        // The JSON is encoded as raw text, so each number reaches the decoder written exactly as
        // in the case.
        const std::optional<QJsonObject> block = decodeExtensionBlock(encodeExtensionText(c.json));
        ASSERT_TRUE(block) << c.json;
        EXPECT_EQ(LauncherExtension::fromJson(*block).downloadConnections, c.connections) << c.json;
    }
}

TEST(ExtensionBlock, BytesThatAreNotOursMeanNoBlock) {
    QRandomGenerator random(7);
    // Random bytes of several lengths, made with a fixed seed so the run repeats, must never
    // decode as a block.
    for (int n : {0, 7, 8, 15, 16, 64, 1000}) {
        QByteArray bytes(n, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random.bounded(256));
        EXPECT_FALSE(decodeExtensionBlock(bytes)) << n;
    }
    QByteArray flipped = encodeExtensionBlock({{"a", "b"}});
    // Changing a single bit of byte 10 is enough to make decoding fail.
    flipped[10] = static_cast<char>(flipped[10] ^ 0x40);
    EXPECT_FALSE(decodeExtensionBlock(flipped));
}

TEST(ExtensionBlock, ReadFindsTheBlockAfterTheSkinAndIgnoresImpossibleSizes) {
    DatContents contents;
    contents.record = recordWith({{ExeField::GameId, QStringLiteral("3")}});
    contents.skin = "TPF0 a skin";
    contents.extension = QJsonObject{{"ip_page", "http://ip"}};
    QByteArray dat = buildOrFail(contents);
    QBuffer buffer(&dat);
    buffer.open(QIODevice::ReadOnly);

    const Result<DatFileInfo> info = readDatFile(buffer);
    ASSERT_TRUE(info) << info.error().toStdString();
    // readExtensionBlock finds the block from the record's SkinSize and ExtraSize, after the skin.
    EXPECT_EQ(readExtensionBlock(buffer, info->record), contents.extension);

    ExecutableStructure bad = info->record;
    for (const auto& [skin, extra] :
         {std::pair{-1, 10}, {0, -1}, {0, 0x7FFFFFFF}, {0x7FFFFFFF, 10}}) {
        bad.setInteger(ExeField::SkinSize, skin);
        bad.setInteger(ExeField::ExtraSize, extra);
        EXPECT_FALSE(readExtensionBlock(buffer, bad));
    }
}
