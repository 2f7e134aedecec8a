// The start button of the real window against qordev, offscreen, with qorclient as the game
// client: the client kinds, the refusals and a start that fails.
#include "common/texts.h"
#include "controls/tu_combobox.h"
#include "controls/tu_image_button.h"
#include "model/t_server_info.h"

#include "live_launcher.h"
#include "qstring_printer.h"
#include "test_helpers.h"
#include "test_paths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

const QString kControls = skinObject("Tree", "TuTreeView") + skinObject("Status", "TuInfLable") +
                          skinObject("Start", "TuStartBtton") + skinObject("Account", "TuIDEdit") +
                          skinObject("Password", "TuPWEdit") + skinObject("Level", "TuXnCombobox") +
                          skinObject("Repair", "TuRepairButton");

// qordev with the demo client package made from `program`, and the launcher on it with the
// settings file's default server `serverId`, open and probed.
struct StartRig {
    explicit StartRig(qint32 serverId,
                      const QString& program = qor::test::builtProgram("qorclient"),
                      QJsonObject config = {})
        : dev(withDemoClient(std::move(config), program)), launcher(dev, kControls),
          report(launcher.dir.filePath("client-report.json")),
          reportVariable("QOR_CLIENT_REPORT", report.toUtf8()) {
        launcher.state.selectedServerId = serverId;
        launcher.open();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return launcher.status() == texts::kServerGood.toString(); }, 15000))
            << launcher.status().toStdString();
    }

    void type(const QString& account, const QString& password) {
        launcher.form->setAccountEditText(account);
        launcher.form->setPasswordText(password);
    }
    void press() { launcher.control<TuStartBtton>("Start")->click(); }
    QString gameDir() const { return launcher.state.uHomePath; }
    int signIns() const { return int(dev.requests("/api/user/login").size()); }

    QJsonObject clientReport() const {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(report); }, 20000))
            << "qorclient wrote no report";
        QFile file(report);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }

    static QJsonObject withDemoClient(QJsonObject config, const QString& program) {
        config.insert("demo_client", QJsonObject{{"program", program}});
        return config;
    }

    QordevRunner dev;
    Launcher launcher;
    QString report;
    ScopedVariable reportVariable;
};

} // namespace

TEST(StartButton, RefusalsComeInTheirOrderAndTheClientAlwaysGetsLevelEight) {
    StartRig rig(101);
    // Nothing chosen and nothing typed: the server comes first.
    const QString title = rig.launcher.state.directory.selected.title;
    rig.launcher.state.directory.selected.title.clear();
    rig.press();
    rig.launcher.state.directory.selected.title = title;
    rig.press();
    rig.type(QStringLiteral("player"), QString());
    rig.press();
    ASSERT_EQ(rig.launcher.dialogs.boxes.size(), 3);
    EXPECT_EQ(rig.launcher.dialogs.boxes[0].text, texts::kChooseServerFirst.toString());
    EXPECT_EQ(rig.launcher.dialogs.boxes[1].text, texts::kAccountEmpty.toString());
    EXPECT_EQ(rig.launcher.dialogs.boxes[2].text, texts::kPasswordEmpty.toString());
    EXPECT_EQ(rig.signIns(), 0);

    // The fastest level chosen before the press: the sign-in phase sets it back.
    auto* level = rig.launcher.control<TuXnCombobox>("Level");
    ASSERT_TRUE(level);
    level->setCurrentIndex(0);
    emit level->activated(0);
    ASSERT_EQ(rig.launcher.state.settings.g_nXnTask, 0);
    rig.type(QStringLiteral("player"), QStringLiteral("secret"));
    rig.press();
    EXPECT_TRUE(rig.launcher.state.terminationRequested()) << rig.launcher.status().toStdString();
    EXPECT_EQ(rig.clientReport()["arguments"], (QJsonArray{"-loader", "-res_task", "8"}));
}

TEST(StartButton, TheCocosClientStartsWithItsOwnCommandLineAndFolder) {
    StartRig rig(301); // a server for the Cocos client
    ASSERT_TRUE(rig.launcher.state.directory.cocosClientMode);
    rig.type(QStringLiteral("player"), QStringLiteral("secret"));
    rig.press();
    EXPECT_TRUE(rig.launcher.state.terminationRequested()) << rig.launcher.status().toStdString();
    const QJsonObject seen = rig.clientReport();
    EXPECT_EQ(seen["arguments"], (QJsonArray{"Qor", "-lcdir"}));
    EXPECT_TRUE(QFileInfo(seen["cwd"].toString()) == QFileInfo(rig.gameDir() + "QorCoCos"));
    EXPECT_EQ(seen["server"], "怀旧一区");
    EXPECT_TRUE(QFile::exists(rig.gameDir() + "QorCoCos/env.json"));
    EXPECT_FALSE(QFile::exists(rig.gameDir() + "QorVelto/env.json"));
}

TEST(StartButton, AMissingClientOrTheClientLimitKeepTheLauncher) {
    {
        // No package: the update window fails and the client never arrives.
        StartRig missing(101, QStringLiteral("/nonexistent/qorclient"));
        missing.type(QStringLiteral("player"), QStringLiteral("secret"));
        missing.press();
        EXPECT_EQ(missing.launcher.status(),
                  texts::kClientMissing.arg(QDir::toNativeSeparators("QorVelto/GameClient.exe")));
        EXPECT_FALSE(missing.launcher.state.terminationRequested());
        // The update window said why, never that it finished.
        ASSERT_TRUE(missing.launcher.state.upgradeWindow.worker);
        EXPECT_TRUE(missing.launcher.state.upgradeWindow.worker->shared().StatusText().startsWith(
            texts::kToolFailed))
            << missing.launcher.state.upgradeWindow.worker->shared().StatusText().toStdString();
        // The next press is another player's: signed in as that one, never as the first.
        missing.type(QStringLiteral("player2"), QStringLiteral("secret2"));
        missing.press();
        const QList<QJsonObject> logins = missing.dev.requests("/api/user/login");
        ASSERT_EQ(logins.size(), 2);
        EXPECT_EQ(logins[1]["body"].toObject()["username"], "player2");
    }
    StartRig limit(101);
    limit.launcher.app->serverInfo().FMaxClient = 0;
    limit.type(QStringLiteral("player"), QStringLiteral("secret"));
    limit.press();
    ASSERT_FALSE(limit.launcher.dialogs.boxes.isEmpty());
    EXPECT_EQ(limit.launcher.dialogs.boxes.last().text, texts::kNoMoreClients.toString());
    EXPECT_FALSE(limit.launcher.state.terminationRequested());
    EXPECT_FALSE(QFile::exists(limit.report));
}

TEST(StartButton, AStartThatFailsShowsTheErrorCodeAndTheNextPressSignsInAgain) {
    // A client whose interpreter does not exist (on Windows: no program): the system refuses to
    // start it.
    QTemporaryDir dir;
    const QString program = dir.filePath("client");
    {
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/nonexistent/interpreter\n");
    }
    StartRig rig(101, program);
    rig.type(QStringLiteral("player"), QStringLiteral("secret"));
    rig.press();
#ifdef Q_OS_WIN
    const int code = 193; // ERROR_BAD_EXE_FORMAT: no program at all
#else
    const int code = ENOENT; // the interpreter
#endif
    const QString failed = texts::kClientStartFailed.toString() + QString::number(code);
    EXPECT_EQ(rig.launcher.status(), failed);
    EXPECT_FALSE(rig.launcher.state.terminationRequested());
    EXPECT_EQ(rig.signIns(), 1);
    EXPECT_TRUE(rig.launcher.state.signIn.userId.isEmpty());

    rig.press();
    EXPECT_EQ(rig.signIns(), 2);
    EXPECT_EQ(rig.launcher.status(), failed);
}

// A first start remembers no server: the first one is shown selected, probed and chosen, so
// the start button goes straight to the sign-in.
TEST(StartButton, OnAFirstStartTheFirstServerIsTheChosenOne) {
    StartRig rig(0);
    EXPECT_FALSE(rig.launcher.state.directory.selected.title.isEmpty());
    rig.type(QStringLiteral("player"), QStringLiteral("secret"));
    rig.press();
    EXPECT_TRUE(rig.launcher.dialogs.boxes.isEmpty());
    EXPECT_EQ(rig.signIns(), 1);
}

// No reply from the account service is said, and nothing is launched.
TEST(StartButton, NoReplyToTheSignInIsShown) {
    StartRig rig(101, qor::test::builtProgram("qorclient"),
                 QJsonObject{{"account", QJsonObject{{"scenario", "empty"}}}});
    rig.type(QStringLiteral("player"), QStringLiteral("secret"));
    rig.press();
    ASSERT_EQ(rig.launcher.dialogs.boxes.size(), 1);
    EXPECT_EQ(rig.launcher.dialogs.boxes[0].text, texts::kConnectFailed.toString());
    EXPECT_FALSE(rig.launcher.state.terminationRequested());
    EXPECT_FALSE(QFile::exists(rig.report));
}

// The demo client installed by a first start, one of its files damaged: the repair button
// fetches the package's directory and that one file, nothing else.
TEST(StartButton, TheRepairButtonFetchesOnlyTheDamagedFile) {
    StartRig rig(101);
    rig.type(QStringLiteral("player"), QStringLiteral("secret"));
    rig.press();
    const QString damaged = rig.gameDir() + "QorVelto/ui/readme.txt";
    const QByteArray original = readFile(damaged);
    ASSERT_FALSE(original.isEmpty());
    writeFile(damaged, "damaged");
    const qsizetype before = rig.dev.requests("/packages/client.zip").size();

    rig.launcher.control<TuRepairButton>("Repair")->click();
    const QList<QJsonObject> requests = rig.dev.requests("/packages/client.zip");
    ASSERT_EQ(requests.size() - before, 2);
    EXPECT_EQ(requests[before]["headers"].toObject()["Range"], "bytes=-131072");
    EXPECT_EQ(readFile(damaged), original);
    ASSERT_TRUE(rig.launcher.state.upgradeWindow.worker);
    EXPECT_EQ(rig.launcher.state.upgradeWindow.worker->outcome(), UpgradeOutcome::Installed);
}
