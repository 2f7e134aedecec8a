// qorpack check start against qordev: a first start on an empty game directory downloads and
// unpacks the demo client, signs in, writes the client's files and starts qorclient.
#include "dat_fixture.h"
#include "process_runner.h"
#include "qordev_runner.h"
#include "qstring_printer.h"

#include "codec/env_container.h"
#include "test_paths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// The same key goes into the .dat's extension as env_key and to qorclient through
// QOR_CLIENT_ENV_KEY, so both sides of the launched run use one key.
constexpr char kEnvKey[] = "StartCheckKey";

// Both servers are state 2 with srvcocospc 1. Only the names and ids differ, so the launched run
// can be told apart by the name it reports.
QJsonObject server(const char* name, const char* srvid) {
    return {{"srvname", name},      {"tag", 1},     {"srvid", srvid},
            {"mainsrvid", 1},       {"state", 2},   {"port", 0},
            {"srvip", "127.0.0.1"}, {"game", "ok"}, {"srvcocospc", 1}};
}

class QorpackCheckStart : public ::testing::Test {
protected:
    // qordev with the demo client, two servers and `more` in its configuration, and a .dat whose
    // update list is served at `listPath`.
    void serve(const QJsonObject& more = {},
               const QString& listPath = QStringLiteral("/demo/update-list.json")) {
        QJsonObject config{
            {"demo_client", QJsonObject{{"program", qor::test::builtProgram("qorclient")}}},
            {"directory",
             QJsonObject{
                 {"srvRoot", "root.test"},
                 {"verifyURL", ""},
                 {"groups", QJsonArray{QJsonObject{{"name", "A"}, {"tag", 1}}}},
                 {"servers", QJsonArray{server("青云一区", "101"), server("青云二区", "102")}}}}};
        // Keys in `more` replace whole top-level sections. An "account" or "update" entry
        // therefore replaces any default of that name rather than merging into it.
        for (auto it = more.begin(); it != more.end(); ++it)
            config.insert(it.key(), it.value());
        dev_ = std::make_unique<QordevRunner>(config);
        DatContents contents;
        contents.record = recordWith({{ExeField::Title, QStringLiteral("检查")},
                                      {ExeField::sAppName, QStringLiteral("QorCheck")},
                                      {ExeField::AppKey, QStringLiteral("demo-app-key")},
                                      {ExeField::GameId, QStringLiteral("77")},
                                      {ExeField::ServerListURL, dev_->url("/edition")},
                                      {ExeField::UpdateListURL, dev_->url(listPath)}},
                                     {{ExeField::appid, 1001}});
        // account_base sends every account call to this qordev, and env_key matches the key given
        // to qorclient.
        contents.extension = QJsonObject{{"account_base", dev_->url()}, {"env_key", kEnvKey}};
        // The launcher directory has to exist before writeFile, hence the mkpath. The game
        // directory is only named and never created, which gives the first-start case.
        dat_ = dir_.filePath("launcher/check.dat");
        QDir().mkpath(dir_.filePath("launcher"));
        writeFile(dat_, buildOrFail(contents));
        gameDir_ = dir_.filePath("game");
    }

    // The run's events, the result last.
    QList<QJsonObject> checkStart(const QStringList& extra, int* exitCode, QString* err = nullptr,
                                  int expectedExit = 0) {
        const ToolRun run = runTool(qor::test::builtProgram("qorpack"),
                                    QStringList{"check", "start", "--dat", dat_, "--game-dir",
                                                gameDir_, "--user", "player", "--password", "pw"} +
                                        extra);
        *exitCode = run.exitCode;
        if (err)
            *err = run.err;
        if (run.exitCode != expectedExit)
            ADD_FAILURE() << run.out.toStdString() << run.err.toStdString();
        QList<QJsonObject> events;
        for (const QByteArray& line : run.out.split('\n'))
            if (!line.isEmpty())
                events.append(QJsonDocument::fromJson(line).object());
        return events;
    }

    // Keeps the matching events in stream order, so the callers can compare sequences and index
    // the first start.
    static QList<QJsonObject> ofKind(const QList<QJsonObject>& events, const char* kind) {
        QList<QJsonObject> found;
        for (const QJsonObject& event : events)
            if (event["event"] == kind)
                found.append(event);
        return found;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QordevRunner> dev_;
    QString dat_;
    QString gameDir_;
};

} // namespace

// The first run stops at "ready" without starting anything. The second run adds --launch for srvid
// 102 and checks what qorclient itself reports.
TEST_F(QorpackCheckStart, ReadyWithoutLaunchThenLaunchedWithQorclient) {
    serve();
    int exitCode = -1;
    const QList<QJsonObject> ready = checkStart({}, &exitCode);
    ASSERT_EQ(exitCode, 0);
    ASSERT_FALSE(ready.isEmpty());
    EXPECT_EQ(ready.last()["outcome"], "ready");
    // Every status line, the retrieval's and the probe's included.
    QStringList statuses;
    for (const QJsonObject& line : ofKind(ready, "status"))
        statuses << line["text"].toString();
    EXPECT_TRUE(statuses.contains(QStringLiteral("服务器状态良好")))
        << statuses.join(' ').toStdString();
    // Paths in start events use native separators and end in a separator. The file events are
    // compared with `gameDir_ + "/..."` instead.
    const QString clientDir = QDir::toNativeSeparators(gameDir_ + "/QorVelto/");
    const QList<QJsonObject> starts = ofKind(ready, "start");
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0]["program"], clientDir + "GameClient.exe");
    EXPECT_EQ(starts[0]["arguments"], (QJsonArray{"-loader", "-res_task", "8"}));
    EXPECT_EQ(starts[0]["cwd"], clientDir);
    QStringList files;
    for (const QJsonObject& file : ofKind(ready, "file"))
        files << file["path"].toString();
    EXPECT_TRUE(files.contains(gameDir_ + "/QorVelto/ini/launcher.ini"))
        << files.join(' ').toStdString();
    EXPECT_TRUE(files.contains(gameDir_ + "/QorVelto/env.json")) << files.join(' ').toStdString();
    // The update window fetched and unpacked the demo client into the empty game directory.
    EXPECT_EQ(dev_->requests("/packages/client.zip").size() > 0, true);
    EXPECT_TRUE(QFileInfo(gameDir_ + "/QorVelto/GameClient.exe").isExecutable());

    const QString report = dir_.filePath("client-report.json");
    // Set in the test's environment before the launch run so that qorclient, started from qorpack,
    // can read the report path, the key and a headless platform. QT_QPA_PLATFORM stays set after
    // the run.
    qputenv("QOR_CLIENT_REPORT", report.toUtf8());
    qputenv("QOR_CLIENT_ENV_KEY", kEnvKey);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QList<QJsonObject> launched = checkStart({"--launch", "--srvid", "102"}, &exitCode);
    qunsetenv("QOR_CLIENT_REPORT");
    qunsetenv("QOR_CLIENT_ENV_KEY");
    ASSERT_EQ(exitCode, 0);
    EXPECT_EQ(launched.last()["outcome"], "launched");
    // Waits up to 200 × 50 ms = 10 s for the report, since qorpack's "launched" line can come
    // before qorclient writes its file.
    for (int i = 0; i < 200 && !QFile::exists(report); ++i)
        QThread::msleep(50);
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "qorclient wrote no report";
    const QJsonObject seen = QJsonDocument::fromJson(file.readAll()).object();
    // The report has no "error" key when qorclient ran through without one.
    EXPECT_EQ(seen["error"], QJsonValue::Undefined) << seen["error"].toString().toStdString();
    EXPECT_EQ(seen["player"], "player");
    // --srvid 102 must reach the second server by name, on its real, non-zero port.
    EXPECT_EQ(seen["server"], "青云二区");
    EXPECT_EQ(seen["address"], "127.0.0.1");
    EXPECT_GT(seen["port"].toInt(), 0);
    EXPECT_EQ(seen["arguments"], (QJsonArray{"-loader", "-res_task", "8"}));
    // The directories are compared as QFileInfo, not as strings, so separator and form differences
    // do not fail the check.
    EXPECT_TRUE(QFileInfo(seen["cwd"].toString()) == QFileInfo(clientDir));
    EXPECT_EQ(seen["env"]["user_id"], "10001");
}

TEST_F(QorpackCheckStart, RefusedOutcomes) {
    serve();
    int exitCode = -1;
    // An empty password ends the run before sign-in: the last two stdout lines are the refusing
    // dialog and a "refused" result.
    const ToolRun run = runTool(qor::test::builtProgram("qorpack"),
                                {"check", "start", "--dat", dat_, "--game-dir", gameDir_, "--user",
                                 "player", "--password", ""});
    EXPECT_EQ(run.exitCode, 1);
    // trimmed drops the final newline, so the last element is the result line and the one before
    // it is the dialog.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    const QJsonObject dialog = QJsonDocument::fromJson(lines[lines.size() - 2]).object();
    EXPECT_EQ(dialog["text"], "密码不能为空！");
    EXPECT_EQ(dialog["answer"], "ok");
    EXPECT_EQ(QJsonDocument::fromJson(lines.last())["outcome"], "refused");
    (void)exitCode;

    // No --game-dir and no --password: a usage error, exit 64.
    const ToolRun usage = runTool(qor::test::builtProgram("qorpack"),
                                  {"check", "start", "--dat", dat_, "--user", "u"});
    EXPECT_EQ(usage.exitCode, 64);
}

// The same account dialogs as in check signin, answered from --subaccount, --realname and
// --idcard. A start event appears only when the outcome is "ready".
TEST_F(QorpackCheckStart, TheAccountDialogsAreAnsweredFromTheOptions) {
    const auto dialog = [](const QString& caption, const QString& text, const QString& answer) {
        return QJsonObject{
            {"event", "dialog"}, {"caption", caption}, {"text", text}, {"answer", answer}};
    };
    const QString picker = QStringLiteral("可用账号选择");
    const struct {
        const char* scenario;
        QJsonObject perCall;
        QStringList options;
        QList<QJsonObject> dialogs;
        const char* outcome;
    } cases[] = {
        {"ext", {}, {"--subaccount", "102"}, {dialog(picker, "小号一\n小号二", "102")}, "ready"},
        {"ext", {}, {}, {dialog(picker, "小号一\n小号二", "closed")}, "refused"},
        {"adult",
         {{"login", "unverified"}},
         {"--realname", "张三", "--idcard", "11010519491231002X"},
         {dialog("实名认证", "实名认证，您的账号尚未实名认证,请点击确认后,进行实名认证", "ok"),
          dialog("Qor工作室实名认证系统 ", "", "submitted"),
          dialog("提示", "操作成功,当前实名认证为成年用户", "ok")},
         "ready"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario + c.options.join(' ').toStdString());
        // Each case re-serves, so qordev, its account section and the .dat are new for every case.
        serve({{"account", QJsonObject{{"scenario", c.scenario}, {"scenarios", c.perCall}}}});
        int exitCode = -1;
        const bool ready = QByteArray(c.outcome) == "ready";
        // Refused cases must exit 1, ready ones 0; a mismatch is reported inside `checkStart`.
        const QList<QJsonObject> events = checkStart(c.options, &exitCode, nullptr, ready ? 0 : 1);
        ASSERT_FALSE(events.isEmpty());
        EXPECT_EQ(ofKind(events, "dialog"), c.dialogs);
        EXPECT_EQ(events.last()["outcome"], c.outcome);
        EXPECT_EQ(ofKind(events, "start").size(), ready ? 1 : 0);
    }
}

TEST_F(QorpackCheckStart, ANewDatIsReportedNotCarriedOutAndTheStartGoesOn) {
    // An update list naming a .dat to download. The run must only report it on stderr, still reach
    // "ready", and leave the .dat's bytes unchanged.
    const QJsonObject list{{"FirstVer", "1.0.0"},
                           {"DatURL", "http://127.0.0.1:9/check.dat"},
                           {"DatVerFile", "check.dat"},
                           {"DatVerMD5", "0123456789ABCDEF0123456789ABCDEF"},
                           {"UpdateItem", QJsonArray()}};
    // The list is served at its own path, and serve writes that path into the .dat's
    // UpdateListURL.
    serve({{"update", QJsonObject{{"list", list}}}}, QStringLiteral("/update/list.json"));
    // An unreadable file reads as empty, so a removed .dat would also differ from `before`.
    const auto contents = [this] {
        QFile file(dat_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = contents();
    int exitCode = -1;
    QString err;
    const QList<QJsonObject> events = checkStart({}, &exitCode, &err);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last()["outcome"], "ready");
    EXPECT_TRUE(err.contains("the list names a new .dat for " + dat_ + ": would be replaced"))
        << err.toStdString();
    EXPECT_TRUE(err.contains("the launcher would end here: the launcher or its .dat is replaced"))
        << err.toStdString();
    EXPECT_EQ(contents(), before); // decided, never carried out
}
