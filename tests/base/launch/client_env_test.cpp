/*
 * Tests the client hand-off file. ClientEnvInputs gathers record fields with server, user and
 * device facts, and BuildClientEnv turns them into compact JSON. That JSON is written through
 * WriteEnvFile, encoded with envKey, into env.json under the folder for the chosen client kind.
 * rewriteUpdateWindowEnv writes a smaller object into the game directory. Each file is read back
 * with referenceDecode and its key, so the tests check the encoding as well as the JSON.
 */
#include "launch/client_env.h"

#include "dat_fixture.h"
#include "independent_xxtea.h"
#include "qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// fromRecord supplies game id, list URL, keys, SDK channel, appid and promoter; every other field
// the builder reads is then set by hand.
ClientEnvInputs inputs(const QString& gameDir) {
    ClientEnvInputs in;
    in.gameDir = gameDir;
    in.fromRecord(recordWith({{ExeField::GameId, QStringLiteral("77")},
                              {ExeField::ServerListURL, QStringLiteral("http://list.example/mod")},
                              {ExeField::AppKey, QStringLiteral("app-key")},
                              {ExeField::SdkAppId, QStringLiteral("sdk-id")},
                              {ExeField::SdkAppKey, QStringLiteral("sdk-key")},
                              {ExeField::SdkChannel, QStringLiteral("渠道")}},
                             {{ExeField::appid, 1001}, {ExeField::Promoter, 5}}));
    in.mainServerId = 12;
    in.serverTitle = QStringLiteral("青云一区");
    in.serverName = QStringLiteral("青云一区");
    in.serverAddress = QStringLiteral("10.0.0.1");
    in.serverPort = 7000;
    in.resourceHost = QStringLiteral("10.0.0.2");
    in.resourcePort = 8001;
    in.targetAddress = QStringLiteral("10.0.0.3");
    in.targetPort = 7001;
    in.protectedHost = 1;
    in.userName = QStringLiteral("玩家_01");
    in.userId = QStringLiteral("10001");
    in.token = QStringLiteral("tok");
    in.resUrlWin = QStringLiteral("http://res/win");
    in.resVerPc = QStringLiteral("r1");
    in.gmPcResUrl = QStringLiteral("http://gm/pc");
    in.gmResVerWin = QStringLiteral("g1");
    in.copyright1Pc = QStringLiteral("版权一");
    in.copyright2Pc = QStringLiteral("版权二");
    in.ageTipsVisible = 1;
    in.ageTipsClickTips = QStringLiteral("适龄提示");
    in.subModId = QStringLiteral("sub-9");
    in.logoMiniUrl = QStringLiteral("http://logo/m.png");
    in.logoMiniName = QStringLiteral("mini");
    in.macAddress = QStringLiteral("00-1A-2B-3C-4D-5E");
    in.cpuId = QStringLiteral("000306A9BFEBFBFF");
    // The blanks at both ends show that sdk_device_os is trimmed.
    in.systemVersion = QStringLiteral(" Linux5.10  ");
    in.screenWidth = 1920;
    in.screenHeight = 1080;
    in.payApi = QStringLiteral("https://pay.example/api/pay/orderPlace");
    in.sdkDomain = QStringLiteral("https://stat.example");
    in.envKey = QStringLiteral("Km7Wq2Rd9X");
    return in;
}

} // namespace

// Every key with its JSON type, read back by a decoder written from the file format alone.
TEST(BuildClientEnv, EveryKeyOfTheHandOffFile) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("QorVelto")));
    // The QorVelto folder is made first, because BuildClientEnv does not create it, as the next
    // test shows.
    const ClientEnvInputs in = inputs(root.path() + "/");
    ASSERT_TRUE(BuildClientEnv(in));

    const std::optional<QByteArray> json =
        referenceDecode(readAll(root.filePath(QStringLiteral("QorVelto/env.json"))), "Km7Wq2Rd9X");
    ASSERT_TRUE(json);
    // This is checked on the raw bytes, since parsing would hide spacing and escaped characters.
    EXPECT_TRUE(json->contains("\"title\":\"青云一区\"")) << "compact, Chinese as it is";
    const QJsonObject o = QJsonDocument::fromJson(*json).object();
    // Values that inputs does not set come out fixed: resolution 1280x800 when none is given,
    // oper_mode 1, gm 0 and boxlogin "0". mainServerId fills both serverId and MainSrvid, and
    // appid also gives channel, as the string "1001". Screen sizes are written as strings.
    const QJsonObject expected{
        {"appid", 1001},
        {"promoteid", 5},
        {"resolution", "1280x800"},
        {"serverId", 12},
        {"gameid", "77"},
        {"oper_mode", 1},
        {"modlist", "http://list.example/mod"},
        {"appkey", "app-key"},
        {"user_name", "玩家_01"},
        {"user_id", "10001"},
        {"token", "tok"},
        {"ip", "10.0.0.1"},
        {"port", 7000},
        {"title", "青云一区"},
        {"rsip", "10.0.0.2"},
        {"rsport", 8001},
        {"srvname", "青云一区"},
        {"res_url", "http://res/win"},
        {"res_ver", "r1"},
        {"gmres_url", "http://gm/pc"},
        {"gmres_ver", "g1"},
        {"boxlogin", "0"},
        {"TargetIp", "10.0.0.3"},
        {"TargetPort", 7001},
        {"gm", 0},
        {"GaoFangLogo", 1},
        {"subModID", "sub-9"},
        {"channel", "1001"},
        {"MainSrvid", 12},
        {"sdk_mac_address", "00-1A-2B-3C-4D-5E"},
        {"sdk_device_model", "000306A9BFEBFBFF"},
        {"sdk_device_os", "Linux5.10"},
        {"sdk_display_width", "1920"},
        {"sdk_display_height", "1080"},
        {"payApi", "https://pay.example/api/pay/orderPlace"},
        {"sdk_domain", "https://stat.example"},
        {"sdk_url_upload", "/v1/event"},
        {"sdk_appid", "sdk-id"},
        {"sdk_appkey", "sdk-key"},
        {"sdkchannel", "渠道"},
        {"PcLogoUrl", "http://logo/m.png"},
        {"PcLogoName", "mini"},
        {"copyright1_pc", "版权一"},
        {"copyright2_pc", "版权二"},
        {"pc_visible", 1},
        {"Pc_clickTips", "适龄提示"},
    };
    // Comparing the key lists catches extra and missing keys, which the value loop alone would
    // miss.
    EXPECT_EQ(o.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(o.value(it.key()), it.value()) << it.key().toStdString();
}

TEST(BuildClientEnv, ResolutionClientKindAndKey) {
    QTemporaryDir root;
    // This game directory has no trailing separator, and the build still finds the folder once it
    // exists.
    ClientEnvInputs in = inputs(root.path());
    in.cocosClient = true;
    // 1024*768 is written as 1024x768.
    in.resolution = QStringLiteral("1024*768");
    in.envKey = QStringLiteral("OtherKey");
    // With cocosClient set, the file goes to QorCoCos; while that folder is missing, the build
    // fails and writes nothing.
    EXPECT_FALSE(BuildClientEnv(in)) << "no client folder";
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("QorCoCos/env.json"))));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("QorCoCos")));
    ASSERT_TRUE(BuildClientEnv(in));
    const std::optional<QByteArray> json =
        referenceDecode(readAll(root.filePath(QStringLiteral("QorCoCos/env.json"))), "OtherKey");
    ASSERT_TRUE(json);
    EXPECT_EQ(QJsonDocument::fromJson(*json).object().value("resolution"), "1024x768");
    EXPECT_EQ(envFilePath(QStringLiteral("D:/game/"), false), "D:/game/QorVelto/env.json");

    // The device facts of this PC.
    in.readDevice(800, 600);
    EXPECT_EQ(in.cpuId.size(), 32);
    EXPECT_FALSE(in.systemVersion.trimmed().isEmpty());
    EXPECT_EQ(in.screenWidth, 800);
    EXPECT_EQ(in.screenHeight, 600);
}

// 11 and 12 bytes of text: three data words and the length word.
TEST(WriteEnvFile, SizesAndTheUpdateWindowsShorterObject) {
    QTemporaryDir root;
    // Both texts give a file of the same size, and decoding returns each at its exact length, so
    // the stored length marks where the text ends.
    for (const QByteArray& text : {QByteArray(R"({"a":"bcd"})"), QByteArray(R"({"a":"bcde"})")}) {
        const QString file = root.filePath(QStringLiteral("env.json"));
        ASSERT_TRUE(WriteEnvFile(file, text, QStringLiteral("Km7Wq2Rd9X")));
        EXPECT_EQ(readAll(file).size(), 24) << text.size();
        EXPECT_EQ(referenceDecode(readAll(file), "Km7Wq2Rd9X"), text);
    }

    // Here the keys come out compact, in the order appid, oper_mode, promoteid.
    EXPECT_EQ(updateWindowEnvText(1001, 5), R"({"appid":1001,"oper_mode":1,"promoteid":5})");
    QTemporaryDir game;
    // With no env.json present, the call succeeds but writes no file.
    ASSERT_TRUE(rewriteUpdateWindowEnv(game.path(), 1001, 5, QStringLiteral("Km7Wq2Rd9X")));
    EXPECT_FALSE(QFileInfo::exists(game.filePath(QStringLiteral("env.json"))))
        << "only an existing file is replaced";
    // An empty env.json is created, so the second call has a file to replace.
    QFile(game.filePath(QStringLiteral("env.json"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(rewriteUpdateWindowEnv(game.path(), 1001, 5, QStringLiteral("Km7Wq2Rd9X")));
    EXPECT_EQ(referenceDecode(readAll(game.filePath(QStringLiteral("env.json"))), "Km7Wq2Rd9X"),
              updateWindowEnvText(1001, 5));
}
