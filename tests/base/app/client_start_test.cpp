// The start button of the application object against qordev, with qorclient as the game client:
// the update list, the update window and the launch phase as the launcher wires them. The
// sign-in and the selected server are the test's, through the start's seams.
#include "app/client_app.h"
#include "app/client_start.h"
#include "app/launcher_config.h"
#include "app/launcher_state.h"
#include "closing_upgrade_windows.h"
#include "codec/env_container.h"
#include "model/t_server_info.h"
#include "settings/ini_file.h"

#include "dat_fixture.h"
#include "fake_window.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "test_helpers.h"
#include "test_paths.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// This key goes into the dat's extension as env_key and is handed to qorclient as
// QOR_CLIENT_ENV_KEY, and env.json is decoded with it.
constexpr char kEnvKey[] = "AppStartKey";

} // namespace

// The start begins in an empty game folder, fetches the client package from qordev, writes the
// settings and env files, and launches qorclient, which writes a report.
TEST(ClientStart, FirstStartOnAnEmptyGameDirectoryFetchesTheClientAndStartsIt) {
    // The qordev runner serves the update list and the package, and uses the built qorclient as
    // its demo client program.
    QordevRunner dev(QJsonObject{
        {"demo_client", QJsonObject{{"program", qor::test::builtProgram("qorclient")}}}});
    QTemporaryDir dir;
    LauncherState state;
    state.exePath = dir.filePath("launcher/qorlauncher");
    state.datPath = state.exePath + ".dat";
    QDir().mkpath(dir.filePath("launcher"));
    DatContents contents;
    // The record carries title 青云, game id 77, the update list URL on the dev server, and the
    // numeric appid 1001.
    contents.record = recordWith({{ExeField::Title, QStringLiteral("青云")},
                                  {ExeField::GameId, QStringLiteral("77")},
                                  {ExeField::UpdateListURL, dev.url("/demo/update-list.json")}},
                                 {{ExeField::appid, 1001}});
    contents.extension = QJsonObject{{"env_key", kEnvKey}};
    writeFile(state.datPath, buildOrFail(contents));
    state.config = readLauncherConfig(state.datPath).valueOr(LauncherConfig());
    // The game directory and the home path are one folder, created empty.
    state.location.gameDir = state.uHomePath = dir.filePath("game") + u'/';
    QDir().mkpath(state.uHomePath); // found or made by the start-up tick
    // Level 0 and window mode are set beforehand, to be compared with what the client receives.
    state.settings.g_nXnTask = 0;
    state.settings.fullScreenText = QStringLiteral("No");

    FakeDialogs dialogs;
    FakeLauncherView view;
    view.accountText = QStringLiteral("player");
    view.password = QStringLiteral("pw");
    ClosingUpgradeWindows windows;
    TuClientApp app(state, dialogs);
    app.setMainForm(&view);
    app.setUpgradeWindows(&windows);
    // FFirstDir is the full-package address that the first start downloads from.
    app.serverInfo().FFirstDir = dev.url("/packages/client.zip");

    // What the directory and the sign-in will hand in.
    QString title = QStringLiteral("青云一区"), address = QStringLiteral("127.0.0.1");
    QString userId;
    bool accepted = false;
    int signIns = 0;
    // The seams point at the test's locals, so the start reads the server title, address, user id
    // and acceptance from here.
    GameStartSeams& seams = app.start().seams();
    seams.serverTitle = &title;
    seams.serverAddress = &address;
    seams.userId = &userId;
    seams.boLoginSucess = &accepted;
    // The shortcut step returns a default Status without creating anything.
    seams.CreateShortCut = [] { return Status(); }; // not on the developer's desktop
    // The sign-in seam sets the user id and acceptance and calls StartGame again. signIns ending
    // at 1 shows the sign-in is asked for only once.
    seams.SendLogin = [&](const QString&, const QString&) {
        ++signIns;
        userId = QStringLiteral("10001");
        accepted = true;
        app.StartGame();
        return true;
    };
    // The record-based inputs are kept, and the player and server fields are overwritten with the
    // test's values.
    const auto recordInputs = seams.clientEnvInputs;
    seams.clientEnvInputs = [&, recordInputs] {
        ClientEnvInputs in = recordInputs();
        in.userName = QStringLiteral("player");
        in.userId = userId;
        in.serverTitle = title;
        in.serverAddress = address;
        in.serverPort = 7000;
        return in;
    };

    const QString report = dir.filePath("client-report.json");
    // Both variables are passed on to qorclient; ScopedVariable scopes them to this test.
    const ScopedVariable reportVariable("QOR_CLIENT_REPORT", report.toUtf8());
    const ScopedVariable keyVariable("QOR_CLIENT_ENV_KEY", kEnvKey);
    app.StartGame();

    // No message box is shown at any point on this path.
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_EQ(signIns, 1);
    // After the launch the launcher asks to end; if it does not, the status text shows why.
    EXPECT_TRUE(state.terminationRequested()) << view.statusText.toStdString();
    // The user id is cleared again after the launch.
    EXPECT_TRUE(userId.isEmpty());
    EXPECT_FALSE(app.atCheckVer());
    EXPECT_TRUE(QFile::exists(state.uHomePath + "mod_zelk_version.txt"));

    // The FullScreen "No" chosen beforehand is written into the client's launcher.ini.
    const Result<IniFile> ini = IniFile::open(state.uHomePath + "QorVelto/ini/launcher.ini");
    ASSERT_TRUE(ini);
    EXPECT_EQ(ini->readString(u"Config", u"FullScreen", {}), "No");

    QFile envFile(state.uHomePath + "QorVelto/env.json");
    ASSERT_TRUE(envFile.open(QIODevice::ReadOnly));
    // env.json is only readable after decoding it with the same key.
    const Result<QByteArray> envText = decodeEnvFile(envFile.readAll(), kEnvKey);
    ASSERT_TRUE(envText) << envText.error().toStdString();
    const QJsonObject env = QJsonDocument::fromJson(*envText).object();
    // The decoded env must have the same keys and value types as clientEnvText with empty inputs.
    EXPECT_EQ(jsonShape(env), jsonShape(QJsonDocument::fromJson(clientEnvText({})).object()));
    EXPECT_EQ(env["user_id"], "10001");
    EXPECT_EQ(env["appid"], 1001);

    // Polling up to 200 times every 50 ms gives qorclient at most 10 seconds to write its report.
    for (int i = 0; i < 200 && !QFile::exists(report); ++i)
        QThread::msleep(50);
    QFile reportFile(report);
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly)) << "qorclient wrote no report";
    const QJsonObject seen = QJsonDocument::fromJson(reportFile.readAll()).object();
    EXPECT_EQ(seen["player"], "player");
    EXPECT_EQ(seen["server"], "青云一区");
    EXPECT_EQ(seen["address"], "127.0.0.1");
    EXPECT_EQ(seen["port"], 7000);
    // The level chosen before was 0: the sign-in phase reset it, so the client gets 8 tasks.
    EXPECT_EQ(seen["arguments"], (QJsonArray{"-loader", "-res_task", "8"}));
    // The client's working directory is the QorVelto folder under the home path; QFileInfo
    // comparison lets the two path spellings differ.
    EXPECT_TRUE(QFileInfo(seen["cwd"].toString()) == QFileInfo(state.uHomePath + "QorVelto"));
}
