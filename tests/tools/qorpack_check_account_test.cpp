// qorpack check account / check ip against qordev.
#include "dat_fixture.h"
#include "document_server.h"
#include "process_runner.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "test_paths.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Starts the built qorpack with these arguments; the tests read exitCode, out and err from the
// returned ToolRun.
ToolRun qorpack(const QStringList& args) {
    return runTool(qor::test::builtProgram("qorpack"), args);
}

// Fixture for all account and ip tests: datFor writes a .dat into dir_ that routes the tool to a
// given QordevRunner, and devConfig builds the matching server configuration.
class QorpackCheck : public ::testing::Test {
protected:
    // A .dat whose record and extension block point the client at `dev`; `editionUrl`, when
    // given, is its edition address, and its game id then comes from there.
    QString datFor(const QordevRunner& dev, const QString& gameId = QStringLiteral("12"),
                   const QString& editionUrl = QString()) {
        // These values mirror devConfig: app key check-key, appid 345 and the default game id 12.
        // The login test reads promoter 9 back as promote_id "9" and SdkAppId sdk-1 back as the
        // device info's appid.
        DatContents contents;
        contents.record = recordWith({{ExeField::Title, QStringLiteral("检查")},
                                      {ExeField::AppKey, QStringLiteral("check-key")},
                                      {ExeField::GameId, gameId},
                                      {ExeField::ServerListURL, editionUrl},
                                      {ExeField::SdkAppId, QStringLiteral("sdk-1")},
                                      {ExeField::SdkChannel, QStringLiteral("ch")}},
                                     {{ExeField::appid, 345}, {ExeField::Promoter, 9}});
        // account_base points the account calls at dev's root URL, and ip_page at the address page
        // whose answer check ip prints.
        contents.extension = QJsonObject{{"account_base", dev.url()},
                                         {"ip_page", dev.url("/static/customercare/yourIP.asp")}};
        // Every call writes the same check.dat, so each datFor replaces the file from the one
        // before; in the login loop, each iteration's file names that iteration's server.
        const QString path = dir_.filePath("check.dat");
        writeFile(path, buildOrFail(contents));
        return path;
    }

    // Server side of the test: scenario chooses which login reply qordev gives, and ip.address is
    // the address that check ip is expected to print.
    static QJsonObject devConfig(const QString& scenario) {
        return {{"app_key", "check-key"},
                {"appid", 345},
                {"game_id", 12},
                {"account", QJsonObject{{"scenario", scenario}}},
                {"ip", QJsonObject{{"address", "198.51.100.4"}}}};
    }

    // Holds the written .dat files and is removed together with the fixture.
    QTemporaryDir dir_;
};

} // namespace

TEST_F(QorpackCheck, LoginPrintsTheScenariosReply) {
    // Each scenario starts a server of its own, so requests("/api/user/login") within an iteration
    // holds only that iteration's login.
    for (const char* scenario : {"adult", "server_error", "exists"}) {
        QordevRunner dev(devConfig(scenario));
        // The user name has spaces around it; the body check below expects the name trimmed.
        const ToolRun run = qorpack({"check", "account", "login", "--dat", datFor(dev), "--user",
                                     " 玩家 ", "--password", "pw"});
        // Exit 0 even for server_error: the tool prints the server's reply and does not fail on
        // it.
        EXPECT_EQ(run.exitCode, 0) << scenario << run.err.toStdString();
        // fromJson gives an empty object for anything but one JSON object on stdout, and the next
        // check catches that.
        const QJsonObject reply = QJsonDocument::fromJson(run.out).object();
        EXPECT_FALSE(reply.isEmpty()) << run.out.toStdString();
        // Each scenario is told apart by a field of its own reply: age_status 2 for adult, code
        // 500 for server_error and the msg text for exists.
        if (std::string(scenario) == "adult")
            EXPECT_EQ(reply["data"]["age_status"], 2);
        else if (std::string(scenario) == "server_error")
            EXPECT_EQ(reply["code"], 500);
        else
            EXPECT_TRUE(reply["msg"].toString().contains(QStringLiteral("存在")));

        // value(0) gives an empty object when no login was recorded, so the checks below fail
        // instead of crashing.
        const QJsonObject body = dev.requests("/api/user/login").value(0)["body"].toObject();
        EXPECT_EQ(body["username"], QStringLiteral("玩家"));
        EXPECT_EQ(body["promote_id"], "9");
        // _device_info arrives form-encoded: '+' goes back to a space before percent-decoding, and
        // the JSON inside must carry sdk-1 as appid.
        const QString deviceInfo =
            QUrl::fromPercentEncoding(body["_device_info"].toString().replace(u'+', u' ').toUtf8());
        EXPECT_EQ(QJsonDocument::fromJson(deviceInfo.toUtf8())["appid"], "sdk-1");
        // Only non-empty is required, because the tool itself produces the device id.
        EXPECT_FALSE(body["device_id"].toString().isEmpty());
    }
}

// One server and one .dat serve every call below, so the request log fills up across the cases.
TEST_F(QorpackCheck, OtherCallsAndTheAddressPage) {
    QordevRunner dev(devConfig("adult"));
    const QString dat = datFor(dev);
    // Each case gives the arguments that follow "check account" and a text that stdout must
    // contain; the two identification cases differ only by --token.
    const struct {
        QStringList args;
        const char* replyHas;
    } cases[] = {
        {{"sendsms", "--phone", " 13900000000 "}, "发送成功"},
        {{"phonereg", "--phone", "13800000000", "--code", "1234"}, "注册成功"},
        {{"phonelogin", "--phone", "13800000000"}, "登录成功"},
        {{"identification", "--name", "张三", "--idcard", "x", "--token", "dev-token-10001"},
         "认证成功"},
        {{"identification", "--name", "张三", "--idcard", "x"}, "令牌无效"},
    };
    // Here --dat comes after the call's own options, while the login test puts it before them.
    for (const auto& c : cases) {
        const ToolRun run =
            qorpack(QStringList{"check", "account"} + c.args + QStringList{"--dat", dat});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(run.out).contains(QString::fromUtf8(c.replyHas)))
            << c.args.join(' ').toStdString() << ": " << run.out.toStdString();
    }
    // The phone number was passed with spaces around it; the server must receive it trimmed.
    EXPECT_EQ(dev.requests("/api/user/sendsms").value(0)["body"].toObject()["phone"],
              "13900000000");

    // check ip prints only the address from the .dat's ip_page, followed by one newline.
    const ToolRun ip = qorpack({"check", "ip", "--dat", dat});
    EXPECT_EQ(ip.exitCode, 0);
    EXPECT_EQ(ip.out, "198.51.100.4\n");
}

TEST_F(QorpackCheck, TheClientTakesTheGameIdOfTheEditionAsTheLaunchersDoes) {
    QordevRunner dev(devConfig("adult")); // expects game id 12
    // A single modData entry with gameid "12", served at /mod.
    DocumentServer editions(std::map<std::string, std::string>{
        {"/mod", R"({"modData": [{"gameid": "12", "srvlist": "", "subMod": []}]})"}});
    // The record says 99; the launcher makes its client with the edition's 12.
    const QString dat = datFor(dev, QStringLiteral("99"), editions.url("/mod"));
    // The body checked below must carry game_id 12 from the edition, not the record's 99.
    const ToolRun run =
        qorpack({"check", "account", "sendsms", "--dat", dat, "--phone", "13800000000"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(run.out).contains(QStringLiteral("发送成功")))
        << run.out.toStdString();
    EXPECT_EQ(dev.requests("/api/user/sendsms").value(0)["body"].toObject()["game_id"], 12);

    // Without edition information the launcher makes no client: nothing is sent.
    const QString unreachable = datFor(dev, QStringLiteral("12"), "http://127.0.0.1:1/mod");
    // Nothing answers on port 1 of localhost, so no edition loads: exit 1, and stderr names the
    // missing edition information.
    const ToolRun none =
        qorpack({"check", "account", "sendsms", "--dat", unreachable, "--phone", "1"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains("no edition information")) << none.err.toStdString();
    // Still one request, the one from the first run.
    EXPECT_EQ(dev.requests("/api/user/sendsms").size(), 1);
}

// Each command lacks or has too much: login without --password, logout, sendsms with --user,
// sendsms without --dat, --phone with no value, ip without --dat; every one must exit 64.
TEST_F(QorpackCheck, RefusesIncompleteCommandsAndUnreadableFiles) {
    QordevRunner dev(devConfig("adult"));
    const QString dat = datFor(dev);
    for (const QStringList& args :
         {QStringList{"check", "account", "login", "--dat", dat, "--user", "u"},
          QStringList{"check", "account", "logout", "--dat", dat},
          QStringList{"check", "account", "sendsms", "--dat", dat, "--phone", "1", "--user", "u"},
          QStringList{"check", "account", "sendsms", "--phone", "1"},
          QStringList{"check", "account", "sendsms", "--dat", dat, "--phone"},
          QStringList{"check", "ip"}}) {
        EXPECT_EQ(qorpack(args).exitCode, 64) << args.join(' ').toStdString();
    }
    // With no path, requests() lists every request; empty means none of the refused commands
    // reached the server.
    EXPECT_TRUE(dev.requests().isEmpty());

    writeFile(dir_.filePath("bad.dat"), "not a dat file");
    // A file that exists but is not a .dat gives 2; a path that does not exist gives 1.
    EXPECT_EQ(qorpack({"check", "ip", "--dat", dir_.filePath("bad.dat")}).exitCode, 2);
    EXPECT_EQ(qorpack({"check", "ip", "--dat", dir_.filePath("missing.dat")}).exitCode, 1);
}
