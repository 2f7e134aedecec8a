// The application object without a window: its window-level operations through the view port.
#include "app/client_app.h"
#include "app/launcher_config.h"
#include "app/launcher_state.h"
#include "common/texts.h"

#include "dat_fixture.h"
#include "fake_window.h"
#include "qstring_printer.h"

#include <QDir>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// A state as start-up leaves it: the configuration read.
struct AppFixture {
    QTemporaryDir dir;
    LauncherState state;
    FakeDialogs dialogs;
    FakeLauncherView view;
    AppFixture() {
        state.exePath = dir.filePath("qorlauncher");
        state.datPath = state.exePath + ".dat";
        DatContents contents;
        contents.record = recordWith(
            {{ExeField::Title, QStringLiteral("青云")}, {ExeField::GameId, QStringLiteral("5")}});
        writeFile(state.datPath, buildOrFail(contents));
        state.config = readLauncherConfig(state.datPath).valueOr(LauncherConfig());
        state.windowTitle = state.config.record.Title();
    }
};

// Update windows that close when the update flow closes them.
class ClosingWindows final : public IUpgradeWindows {
public:
    int created = 0;

    std::unique_ptr<IUpgradeWindow> createUpgradeWindow() override {
        ++created;
        return std::make_unique<Window>();
    }

private:
    class Window final : public IUpgradeWindow {
    public:
        void showStatus(const QString&) override {}
        void showCurrentProgress(qint64, qint64) override {}
        void showOverallProgress(qint64, qint64) override {}
        void showModal(IUpgradeWindowEvents& events) override {
            events_ = &events;
            loop_.exec();
        }
        void closeWindow() override {
            if (events_->closeQuery())
                loop_.quit();
        }

    private:
        IUpgradeWindowEvents* events_ = nullptr;
        QEventLoop loop_;
    };
};

} // namespace

TEST(TuClientApp, CreateCopiesTheRecordAndOpenStartsTheTick) {
    AppFixture f;
    f.state.selectedServerId = 7;
    QFile::remove(f.state.datPath); // creation reads nothing: start-up did
    TuClientApp app(f.state, f.dialogs);
    EXPECT_FALSE(f.state.terminationRequested());
    EXPECT_EQ(f.state.exeInfo.bytes(), f.state.config.record.bytes());
    EXPECT_EQ(f.state.selectedServerId, 0);
    EXPECT_TRUE(app.atCheckVer());
    EXPECT_EQ(app.timer()->interval(), 10);
    EXPECT_FALSE(app.timer()->isActive());
    app.Open(); // without a window
    EXPECT_TRUE(app.timer()->isActive());
    EXPECT_EQ(TuClientApp::GetTitle(f.state), QStringLiteral("青云"));
}

TEST(TuClientApp, OpenPutsTheLastAccountIntoTheAccountEdit) {
    for (const bool hasEdit : {true, false}) {
        for (const QString& account : {QString(), QStringLiteral("player1")}) {
            AppFixture f;
            f.state.settings.currentAccount = account;
            f.view.accountEdit = hasEdit;
            f.view.accountHelpText = texts::kAccountHint.toString();
            TuClientApp app(f.state, f.dialogs);
            app.setMainForm(&f.view);
            app.Open();
            const bool filled = hasEdit && !account.isEmpty();
            EXPECT_EQ(f.view.accountText, filled ? account : QString());
            EXPECT_EQ(f.view.accountHelpText, filled ? QString() : texts::kAccountHint.toString());
        }
    }
}

TEST(TuClientApp, PrintColoursTheStatusLineAndNeedsAMainWindow) {
    AppFixture f;
    TuClientApp app(f.state, f.dialogs);
    app.Print(mtError, "before the window"); // nothing happens, nothing fails
    EXPECT_EQ(f.view.statusWrites, 0);
    app.setMainForm(&f.view);
    struct Case {
        TMessageType type;
        quint32 rgb;
    };
    for (const Case& c :
         {Case{mtNormal, 0x00FF00}, Case{mtError, 0xFF0000}, Case{mtWaringin, 0xFFFF00}}) {
        app.Print(c.type, QStringLiteral("服务器状态良好"));
        EXPECT_EQ(f.view.statusRgb, c.rgb);
        EXPECT_EQ(f.view.statusText, QStringLiteral("服务器状态良好"));
    }
    app.Print(static_cast<TMessageType>(7), "other kind");
    EXPECT_EQ(f.view.statusRgb, 0xFFFF00u); // an unknown kind keeps the colour
    app.PrintEx(nullptr, "progress");
    EXPECT_EQ(f.view.statusRgb, 0x00FF00u);
    EXPECT_EQ(f.view.statusText, "progress");
}

TEST(TuClientApp, ConfirmCloseAsksAndEndsOnlyOnYes) {
    for (const IDialogs::Answer answer : {IDialogs::Answer::No, IDialogs::Answer::Yes}) {
        AppFixture f;
        f.dialogs.answer = answer;
        TuClientApp app(f.state, f.dialogs);
        QSignalSpy ends(&app, &TuClientApp::terminateRequested);
        app.ConfirmClose();
        ASSERT_EQ(f.dialogs.boxes.size(), 1);
        EXPECT_EQ(f.dialogs.boxes[0].text, texts::kConfirmClose.toString());
        EXPECT_EQ(f.dialogs.boxes[0].caption, QStringLiteral("青云"));
        EXPECT_EQ(f.dialogs.boxes[0].buttons, IDialogs::Buttons::YesNo);
        EXPECT_EQ(ends.count(), answer == IDialogs::Answer::Yes ? 1 : 0);
    }
}

TEST(TuClientApp, WindowOperationsGoThroughTheViewAndCopeWithoutIt) {
    AppFixture f;
    TuClientApp app(f.state, f.dialogs);
    app.EnableLoginButtons(true); // no window yet
    app.ToggleResolutionList();
    app.setMainForm(&f.view);
    app.EnableLoginButtons(true);
    EXPECT_TRUE(f.view.loginButtonsEnabled);
    app.EnableLoginButtons(false);
    EXPECT_FALSE(f.view.loginButtonsEnabled);
    app.ToggleResolutionList();
    EXPECT_TRUE(f.view.resolutionListOpen);
    app.ToggleResolutionList();
    EXPECT_FALSE(f.view.resolutionListOpen);
    f.view.resolutionBox = false;
    app.ToggleResolutionList();
    EXPECT_FALSE(f.view.resolutionListOpen);
}

TEST(TuClientApp, TheSwitchesRecordThePlayersChoices) {
    AppFixture f;
    TuClientApp app(f.state, f.dialogs);
    app.windowModeSwitchClick(true);
    EXPECT_EQ(f.state.settings.fullScreenText, "No");
    app.windowModeSwitchClick(false);
    EXPECT_EQ(f.state.settings.fullScreenText, "Yes");

    EXPECT_EQ(f.state.directory.link.SrvCoCosPc, 0);
    app.clientSwitchClick(true);
    EXPECT_TRUE(f.state.directory.cocosClientMode);
    EXPECT_EQ(f.state.directory.link.SrvCoCosPc, 3);
    app.clientSwitchClick(false);
    EXPECT_FALSE(f.state.directory.cocosClientMode);
    EXPECT_EQ(f.state.directory.link.SrvCoCosPc, 4);
}

TEST(TuClientApp, ThePollDropsEndedClientsAndAsksForTheWindowBelowTheLimit) {
    AppFixture f;
    TuClientApp app(f.state, f.dialogs);
    f.state.runningClients = {"11", "x", "33", "44"};
    EXPECT_FALSE(app.PollRunningClients()); // nobody can tell yet: everything stays
    EXPECT_EQ(f.state.runningClients.size(), 4);

    QList<qint64> asked;
    app.clientStillActive = [&asked](qint64 handle) {
        asked.append(handle);
        return handle == 11 || handle == 44;
    };
    // From the last to the first; "x" is handle 0. Two ended: 2 left, below the limit of 3.
    EXPECT_TRUE(app.PollRunningClients());
    EXPECT_EQ(asked, (QList<qint64>{44, 33, 0, 11}));
    EXPECT_EQ(f.state.runningClients, (QStringList{"11", "44"}));
    EXPECT_FALSE(app.PollRunningClients()); // nothing ended
}

TEST(TuClientApp, TheUpdateWindowRunsInNormalAndRepairMode) {
    AppFixture f;
    TuClientApp app(f.state, f.dialogs);
    ClosingWindows windows;
    app.setUpgradeWindows(&windows);
    f.state.uHomePath = f.dir.filePath("game") + '/';
    QDir().mkpath(f.state.uHomePath + "QorVelto");
    QFile client(f.state.uHomePath + "QorVelto/GameClient.exe");
    ASSERT_TRUE(client.open(QIODevice::WriteOnly));
    client.close();

    // A client that is there and no update list: nothing to fetch, the record is written.
    EXPECT_EQ(app.DoHttp().outcome, UpgradeOutcome::NothingNeeded);
    EXPECT_EQ(windows.created, 1);
    EXPECT_TRUE(QFile::exists(f.state.uHomePath + "mod_zelk_version.txt"));
    // Repair wants the full package, whose address the edition information has not given.
    app.RepairClient();
    EXPECT_EQ(windows.created, 2);
    ASSERT_TRUE(f.state.upgradeWindow.worker);
    f.state.upgradeWindow.worker->wait();
    EXPECT_EQ(f.state.upgradeWindow.worker->outcome(), UpgradeOutcome::NotInstalled);
    EXPECT_TRUE(f.state.upgradeWindow.worker->reason().contains("no address"));
}
