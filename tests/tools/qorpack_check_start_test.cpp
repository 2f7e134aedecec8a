// qorpack check start against qordev: a first start on an empty game directory downloads and
// unpacks the demo client, signs in, writes the client's files and starts qorclient.
#include "dat_fixture.h"
#include "process_runner.h"
#include "qordev_runner.h"
#include "qstring_printer.h"

#include "codec/env_container.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

constexpr char kEnvKey[] = "StartCheckKey";

QJsonObject server(const char* name, const char* srvid) {
    return {{"srvname", name},      {"tag", 1},     {"srvid", srvid},
            {"mainsrvid", 1},       {"state", 2},   {"port", 0},
            {"srvip", "127.0.0.1"}, {"game", "ok"}, {"srvcocospc", 1}};
}

class QorpackCheckStart : public ::testing::Test {
protected:
    QorpackCheckStart()
        : dev_(QJsonObject{
              {"demo_client", QJsonObject{{"program", QORCLIENT_PATH}}},
              {"directory",
               QJsonObject{{"srvRoot", "root.test"},
                           {"groups", QJsonArray{QJsonObject{{"name", "A"}, {"tag", 1}}}},
                           {"servers",
                            QJsonArray{server("青云一区", "101"), server("青云二区", "102")}}}}}) {
        DatContents contents;
        contents.record =
            recordWith({{ExeField::Title, QStringLiteral("检查")},
                        {ExeField::sAppName, QStringLiteral("QorCheck")},
                        {ExeField::AppKey, QStringLiteral("demo-app-key")},
                        {ExeField::GameId, QStringLiteral("77")},
                        {ExeField::ServerListURL, dev_.url("/edition")},
                        {ExeField::UpdateListURL, dev_.url("/demo/update-list.json")}},
                       {{ExeField::appid, 1001}});
        contents.extension = QJsonObject{{"account_base", dev_.url()}, {"env_key", kEnvKey}};
        dat_ = dir_.filePath("launcher/check.dat");
        QDir().mkpath(dir_.filePath("launcher"));
        writeFile(dat_, buildOrFail(contents));
        gameDir_ = dir_.filePath("game");
    }

    // The run's events, the result last.
    QList<QJsonObject> checkStart(const QStringList& extra, int* exitCode) {
        const ToolRun run = runTool(QStringLiteral(QORPACK_PATH),
                                    QStringList{"check", "start", "--dat", dat_, "--game-dir",
                                                gameDir_, "--user", "player", "--password", "pw"} +
                                        extra);
        *exitCode = run.exitCode;
        QList<QJsonObject> events;
        for (const QByteArray& line : run.out.split('\n'))
            if (!line.isEmpty())
                events.append(QJsonDocument::fromJson(line).object());
        if (run.exitCode != 0)
            ADD_FAILURE() << run.out.toStdString() << run.err.toStdString();
        return events;
    }

    static QList<QJsonObject> ofKind(const QList<QJsonObject>& events, const char* kind) {
        QList<QJsonObject> found;
        for (const QJsonObject& event : events)
            if (event["event"] == kind)
                found.append(event);
        return found;
    }

    QTemporaryDir dir_;
    QordevRunner dev_;
    QString dat_;
    QString gameDir_;
};

} // namespace

TEST_F(QorpackCheckStart, ReadyWithoutLaunchThenLaunchedWithQorclient) {
    int exitCode = -1;
    const QList<QJsonObject> ready = checkStart({}, &exitCode);
    ASSERT_EQ(exitCode, 0);
    ASSERT_FALSE(ready.isEmpty());
    EXPECT_EQ(ready.last()["outcome"], "ready");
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
    EXPECT_EQ(dev_.requests("/packages/client.zip").size() > 0, true);
    EXPECT_TRUE(QFileInfo(gameDir_ + "/QorVelto/GameClient.exe").isExecutable());

    const QString report = dir_.filePath("client-report.json");
    qputenv("QOR_CLIENT_REPORT", report.toUtf8());
    qputenv("QOR_CLIENT_ENV_KEY", kEnvKey);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QList<QJsonObject> launched = checkStart({"--launch", "--srvid", "102"}, &exitCode);
    qunsetenv("QOR_CLIENT_REPORT");
    qunsetenv("QOR_CLIENT_ENV_KEY");
    ASSERT_EQ(exitCode, 0);
    EXPECT_EQ(launched.last()["outcome"], "launched");
    for (int i = 0; i < 200 && !QFile::exists(report); ++i)
        QThread::msleep(50);
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "qorclient wrote no report";
    const QJsonObject seen = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(seen["error"], QJsonValue::Undefined) << seen["error"].toString().toStdString();
    EXPECT_EQ(seen["player"], "player");
    EXPECT_EQ(seen["server"], "青云二区");
    EXPECT_EQ(seen["address"], "127.0.0.1");
    EXPECT_GT(seen["port"].toInt(), 0);
    EXPECT_EQ(seen["arguments"], (QJsonArray{"-loader", "-res_task", "8"}));
    EXPECT_TRUE(QFileInfo(seen["cwd"].toString()) == QFileInfo(clientDir));
    EXPECT_EQ(seen["env"]["user_id"], "10001");
}

TEST_F(QorpackCheckStart, RefusedOutcomes) {
    int exitCode = -1;
    const ToolRun run =
        runTool(QStringLiteral(QORPACK_PATH), {"check", "start", "--dat", dat_, "--game-dir",
                                               gameDir_, "--user", "player", "--password", ""});
    EXPECT_EQ(run.exitCode, 1);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    const QJsonObject dialog = QJsonDocument::fromJson(lines[lines.size() - 2]).object();
    EXPECT_EQ(dialog["text"], "密码不能为空！");
    EXPECT_EQ(dialog["answer"], "ok");
    EXPECT_EQ(QJsonDocument::fromJson(lines.last())["outcome"], "refused");
    (void)exitCode;

    const ToolRun usage =
        runTool(QStringLiteral(QORPACK_PATH), {"check", "start", "--dat", dat_, "--user", "u"});
    EXPECT_EQ(usage.exitCode, 64);
}
