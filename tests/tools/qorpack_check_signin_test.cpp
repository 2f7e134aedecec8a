// qorpack check signin and check exe: the launcher's sign-in flow headless against qordev, and
// the version-resource texts of the PE fixtures.
#include "dat_fixture.h"
#include "document_server.h"
#include "process_runner.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "test_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Runs the built qorpack with `args` and returns its exit code and captured output.
ToolRun qorpack(const QStringList& args) {
    return runTool(qor::test::builtProgram("qorpack"), args);
}

// The events in order; without `status`, the retrieval's status lines are left out.
QList<QJsonObject> events(const QByteArray& out, bool status = true) {
    QList<QJsonObject> list;
    for (const QByteArray& line : out.split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (!line.isEmpty() && (status || object["event"] != "status"))
            list.append(object);
    }
    return list;
}

// One expected dialog event: its caption, its text and the answer qorpack gave it.
QJsonObject dialog(const QString& caption, const QString& text, const QString& answer) {
    return {{"event", "dialog"}, {"caption", caption}, {"text", text}, {"answer", answer}};
}

// `reason` defaults to empty, so every expected result carries a "reason" key, "" for a successful
// sign-in.
QJsonObject result(const QString& outcome, const QString& uid, const QString& reason = {}) {
    return {{"event", "result"}, {"outcome", outcome}, {"uid", uid}, {"reason", reason}};
}

// Each call to `datFor` replaces `editions_`, which destroys the previous edition server.
// Resetting it makes the edition address unreachable, as the usage test does.
class CheckSignin : public ::testing::Test {
protected:
    // A .dat whose edition (served here, with `verifyUrl`) and account service are `dev`'s. The
    // record says game 99, the edition 12: the client and the pages each take theirs.
    QString datFor(const QordevRunner& dev, const QString& verifyUrl = {}) {
        const QJsonObject edition{{"modData", QJsonArray{QJsonObject{{"gameid", "12"},
                                                                     {"srvlist", ""},
                                                                     {"subMod", QJsonArray()},
                                                                     {"verifyURL", verifyUrl}}}}};
        editions_ = std::make_unique<DocumentServer>(std::map<std::string, std::string>{
            {"/mod", QJsonDocument(edition).toJson().toStdString()}});
        DatContents contents;
        contents.record = recordWith({{ExeField::Title, QStringLiteral("检查")},
                                      {ExeField::AppKey, QStringLiteral("check-key")},
                                      {ExeField::GameId, QStringLiteral("99")},
                                      {ExeField::ServerListURL, editions_->url("/mod")}},
                                     {{ExeField::appid, 345}});
        // The account service is `dev` itself, so every sign-in call reaches the qordev built for
        // that case.
        contents.extension = QJsonObject{{"account_base", dev.url()}};
        const QString path = dir_.filePath("check.dat");
        writeFile(path, buildOrFail(contents));
        return path;
    }

    // `scenario` sets qordev's default account behaviour, and `perCall` overrides it per call
    // name. For example, {"login": "unverified"} with "adult" makes login demand real-name
    // verification, and the later steps then succeed as an adult. The app key, appid 345 and game
    // id 12 match the .dat and the edition.
    static QJsonObject devConfig(const QString& scenario, const QJsonObject& perCall = {}) {
        return {{"app_key", "check-key"},
                {"appid", 345},
                {"game_id", 12},
                {"account", QJsonObject{{"scenario", scenario},
                                        {"scenarios", perCall},
                                        {"uid", "30003"},
                                        {"token", "secret-token-30003"}}}};
    }

    // Every sign-in uses the same user and password; `more` adds the options that answer dialogs.
    ToolRun signin(const QString& dat, const QStringList& more = {}) {
        return qorpack(
            QStringList{"check", "signin", "--dat", dat, "--user", "玩家", "--password", "pw"} +
            more);
    }

    // Lives as long as the fixture, so the written .dat stays on disk for every run in the test.
    QTemporaryDir dir_;
    std::unique_ptr<DocumentServer> editions_;
};

} // namespace

TEST_F(CheckSignin, EveryOutcomeEndsTheEventStream) {
    const QString needed =
        QStringLiteral("实名认证，您的账号尚未实名认证,请点击确认后,进行实名认证");
    const QString picker = QStringLiteral("可用账号选择");
    const QString realName = QStringLiteral("Qor工作室实名认证系统 ");
    // The same "ext" scenario succeeds with --subaccount 102 and is held when no option answers
    // the picker, which is then reported as "closed". Without --realname, the real-name form is
    // closed and sign-in is held. With a verifyURL, a page event replaces that form.
    const struct {
        const char* scenario;
        QJsonObject perCall;
        QStringList options;
        QString verifyUrl;
        QList<QJsonObject> expected;
        int exitCode;
    } cases[] = {
        {"adult", {}, {}, {}, {result("signed-in", "30003")}, 0},
        {"ext",
         {},
         {"--subaccount", "102"},
         {},
         {dialog(picker, "小号一\n小号二", "102"), result("signed-in", "30003")},
         0},
        {"ext",
         {},
         {},
         {},
         {dialog(picker, "小号一\n小号二", "closed"), result("held", "", "no sub-account chosen")},
         1},
        {"adult",
         {{"login", "unverified"}},
         {"--realname", "张三", "--idcard", "11010519491231002X"},
         {},
         {dialog("实名认证", needed, "ok"), dialog(realName, "", "submitted"),
          dialog("提示", "操作成功,当前实名认证为成年用户", "ok"), result("signed-in", "30003")},
         0},
        {"unverified",
         {},
         {},
         {},
         {dialog("实名认证", needed, "ok"), dialog(realName, "", "closed"),
          result("held", "", "real-name verification pending")},
         1},
        {"unverified",
         {},
         {},
         "https://verify.example/rn",
         {dialog("实名认证", needed, "ok"),
          {{"event", "page"}, {"url", "https://verify.example/rn?gameid=99&appid=345"}},
          result("held", "", "real-name verification pending")},
         1},
        {"minor",
         {},
         {},
         {},
         {dialog("实名认证", "您的账号为未成年人,不能登陆游戏", "ok"),
          result("held", "", "a minor")},
         1},
        {"exists",
         {},
         {},
         {},
         {dialog("提示", "登录失败，账号不存在", "ok"), result("refused", "", "账号不存在")},
         1},
        {"not_json",
         {},
         {},
         {},
         {dialog("提示", "连接服务器失败.", "ok"), result("failed", "", "连接服务器失败.")},
         1},
    };
    // Each case gets its own qordev and .dat, so scenarios never share account state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario + c.options.join(' ').toStdString());
        QordevRunner dev(devConfig(c.scenario, c.perCall));
        const ToolRun run = signin(datFor(dev, c.verifyUrl), c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_EQ(events(run.out, false), c.expected) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains("secret-token")); // the token is never printed
    }
}

// Each argument list fails as a usage error with exit 64: the first lacks --password, and the
// second gives --realname without --idcard.
TEST_F(CheckSignin, UsageAndAnUnreachableEdition) {
    QordevRunner dev(devConfig("adult"));
    const QString dat = datFor(dev);
    for (const QStringList& args :
         {QStringList{"--dat", dat, "--user", "u"},
          QStringList{"--dat", dat, "--user", "u", "--password", "p", "--realname", "x"},
          QStringList{"--dat", dat, "--user", "u", "--password", "p", "--subaccount", "a"}}) {
        const ToolRun run = qorpack(QStringList{"check", "signin"} + args);
        EXPECT_EQ(run.exitCode, 64) << args.join(' ').toStdString();
    }
    editions_.reset(); // the edition address answers no more
    // The default `events` keeps the status lines, so the retrieval's own output is visible. Its
    // first line must be a status, and the stream still ends in a "failed" result.
    const ToolRun run = signin(dat);
    EXPECT_EQ(run.exitCode, 1);
    const QList<QJsonObject> list = events(run.out);
    ASSERT_GE(list.size(), 2) << run.out.toStdString();
    EXPECT_EQ(list[0]["event"], "status"); // the retrieval's own lines
    EXPECT_EQ(list.last()["outcome"], "failed");
    // Retrieval fails before sign-in, so qordev never sees a login request.
    EXPECT_TRUE(dev.requests("/api/user/login").isEmpty());
}

// Each fixture must print exactly one JSON line with the two texts, and nothing else. A PE without
// a version resource prints empty texts with exit 0, a non-PE file gives exit 2 and an absent file
// exit 1. Stderr is empty exactly when the exit code is 0.
TEST(CheckExe, PrintsTheTextsTheLauncherReads) {
    const QString fixtures = qor::test::sourcePath(QStringLiteral("tests/fixtures/pe/"));
    const struct {
        const char* file;
        int exitCode;
        QByteArray out;
    } cases[] = {
        {"normal-x64.exe", 0,
         R"({"FileDescription": "Qor Velto", "FileVersion": "1.2.3.4"})"
         "\n"},
        {"chinese.exe", 0,
         QStringLiteral(R"({"FileDescription": "游戏登陆器", "FileVersion": "2.0.10.0"})"
                        "\n")
             .toUtf8()},
        {"no-version.exe", 0,
         R"({"FileDescription": "", "FileVersion": ""})"
         "\n"},
        {"not-pe.exe", 2, ""},
        {"absent.exe", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ToolRun run = qorpack({"check", "exe", fixtures + c.file});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err.isEmpty(), c.exitCode == 0) << run.err.toStdString();
    }
}
