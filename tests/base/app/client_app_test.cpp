// The application object without a window: its window-level operations through the view port.
#include "app/client_app.h"
#include "app/launcher_config.h"
#include "app/launcher_state.h"
#include "closing_upgrade_windows.h"
#include "codec/ansi_text.h"
#include "common/texts.h"
#include "model/t_server_info.h"
#include "settings/settings_dialog.h"

#include "dat_fixture.h"
#include "fake_window.h"
#include "qstring_printer.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// A state as start-up leaves it: the configuration read.
struct AppFixture {
    // The temporary folder holds the dat file, and QTemporaryDir deletes it when the fixture is
    // destroyed.
    QTemporaryDir dir;
    LauncherState state;
    FakeDialogs dialogs;
    FakeLauncherView view;
    // The constructor builds a dat with title 青云 and game id 5, plus the optional extension block.
    // It writes the file at exePath plus ".dat", reads the configuration, and takes the window
    // title from the record.
    explicit AppFixture(std::optional<QJsonObject> extension = std::nullopt) {
        state.exePath = dir.filePath("qorlauncher");
        state.datPath = state.exePath + ".dat";
        DatContents contents;
        contents.record = recordWith(
            {{ExeField::Title, QStringLiteral("青云")}, {ExeField::GameId, QStringLiteral("5")}});
        contents.extension = std::move(extension);
        writeFile(state.datPath, buildOrFail(contents));
        // If the read fails, valueOr leaves a default LauncherConfig, so later checks fail instead
        // of crashing.
        state.config = readLauncherConfig(state.datPath).valueOr(LauncherConfig());
        state.windowTitle = state.config.record.Title();
    }
};

} // namespace

// Construction copies config.record into exeInfo, resets the selected server and starts in the
// check-version phase. The 10 ms timer stays idle until Open.
TEST(TuClientApp, CreateCopiesTheRecordAndOpenStartsTheTick) {
    AppFixture f;
    f.state.selectedServerId = 7;
    // Deleting the dat before construction proves the constructor uses state.config and does not
    // read the file.
    QFile::remove(f.state.datPath); // creation reads nothing: start-up did
    TuClientApp app(f.state, f.dialogs);
    EXPECT_FALSE(f.state.terminationRequested());
    EXPECT_EQ(f.state.exeInfo.bytes(), f.state.config.record.bytes());
    // The 7 set before construction is reset to 0 by the constructor.
    EXPECT_EQ(f.state.selectedServerId, 0);
    EXPECT_TRUE(app.atCheckVer());
    EXPECT_EQ(app.timer()->interval(), 10);
    EXPECT_FALSE(app.timer()->isActive());
    app.Open(); // without a window
    EXPECT_TRUE(app.timer()->isActive());
    // GetTitle is static and reads only the state, so it gives the record's title.
    EXPECT_EQ(TuClientApp::GetTitle(f.state), QStringLiteral("青云"));
}

// All four combinations are run, and only an account edit with a non-empty account fills the text.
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
            // For example, with hasEdit true and "player1" the edit shows "player1" and the hint
            // is cleared. In the other three cases the edit stays empty and the hint stays.
            const bool filled = hasEdit && !account.isEmpty();
            EXPECT_EQ(f.view.accountText, filled ? account : QString());
            EXPECT_EQ(f.view.accountHelpText, filled ? QString() : texts::kAccountHint.toString());
        }
    }
}

TEST(TuClientApp, PrintColoursTheStatusLineAndNeedsAMainWindow) {
    AppFixture f;
    TuClientApp app(f.state, f.dialogs);
    // Without a main form, Print writes nothing, and statusWrites stays at 0.
    app.Print(mtError, "before the window"); // nothing happens, nothing fails
    EXPECT_EQ(f.view.statusWrites, 0);
    app.setMainForm(&f.view);
    struct Case {
        TMessageType type;
        quint32 rgb;
    };
    // The colour table is mtNormal 0x00FF00, mtError 0xFF0000 and mtWaringin 0xFFFF00, and the
    // text is set every time.
    for (const Case& c :
         {Case{mtNormal, 0x00FF00}, Case{mtError, 0xFF0000}, Case{mtWaringin, 0xFFFF00}}) {
        app.Print(c.type, QStringLiteral("服务器状态良好"));
        EXPECT_EQ(f.view.statusRgb, c.rgb);
        EXPECT_EQ(f.view.statusText, QStringLiteral("服务器状态良好"));
    }
    // 7 is cast to TMessageType but is none of the three kinds; the colour stays at the previous
    // case's yellow.
    app.Print(static_cast<TMessageType>(7), "other kind");
    EXPECT_EQ(f.view.statusRgb, 0xFFFF00u); // an unknown kind keeps the colour
    // PrintEx with a null first argument paints the text in the normal colour.
    app.PrintEx(nullptr, "progress");
    EXPECT_EQ(f.view.statusRgb, 0x00FF00u);
    EXPECT_EQ(f.view.statusText, "progress");
}

// Answer No runs first, then Yes, each with a fresh fixture so the recorded boxes start empty.
TEST(TuClientApp, ConfirmCloseAsksAndEndsOnlyOnYes) {
    for (const IDialogs::Answer answer : {IDialogs::Answer::No, IDialogs::Answer::Yes}) {
        AppFixture f;
        f.dialogs.answer = answer;
        TuClientApp app(f.state, f.dialogs);
        // The spy counts terminateRequested emissions, which should be one for Yes and none for
        // No.
        QSignalSpy ends(&app, &TuClientApp::terminateRequested);
        app.ConfirmClose();
        ASSERT_EQ(f.dialogs.boxes.size(), 1);
        EXPECT_EQ(f.dialogs.boxes[0].text, texts::kConfirmClose.toString());
        // The caption is the window title taken from the record.
        EXPECT_EQ(f.dialogs.boxes[0].caption, QStringLiteral("青云"));
        EXPECT_EQ(f.dialogs.boxes[0].buttons, IDialogs::Buttons::YesNo);
        EXPECT_EQ(ends.count(), answer == IDialogs::Answer::Yes ? 1 : 0);
    }
}

// The calls made before setMainForm must return quietly; later calls reach the view.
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
    // Each toggle flips resolutionListOpen, so two calls return it to closed.
    app.ToggleResolutionList();
    EXPECT_TRUE(f.view.resolutionListOpen);
    app.ToggleResolutionList();
    EXPECT_FALSE(f.view.resolutionListOpen);
    // When the view reports no resolution box, the toggle leaves the list closed.
    f.view.resolutionBox = false;
    app.ToggleResolutionList();
    EXPECT_FALSE(f.view.resolutionListOpen);
}

TEST(TuClientApp, TheSwitchesRecordThePlayersChoices) {
    AppFixture f;
    TuClientApp app(f.state, f.dialogs);
    // The switch value is stored inverted: true writes "No" and false writes "Yes".
    app.windowModeSwitchClick(true);
    EXPECT_EQ(f.state.settings.fullScreenText, "No");
    app.windowModeSwitchClick(false);
    EXPECT_EQ(f.state.settings.fullScreenText, "Yes");

    // SrvCoCosPc starts at 0. Switching on sets cocosClientMode and 3; switching off clears it and
    // sets 4.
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
    // No clientStillActive callback is set yet, so the poll returns false and keeps every entry.
    EXPECT_FALSE(app.PollRunningClients()); // nobody can tell yet: everything stays
    EXPECT_EQ(f.state.runningClients.size(), 4);

    QList<qint64> asked;
    // The callback records each handle it is asked about and reports only 11 and 44 as still
    // running.
    app.clientStillActive = [&asked](qint64 handle) {
        asked.append(handle);
        return handle == 11 || handle == 44;
    };
    // From the last to the first; "x" is handle 0. Two ended: 2 left, below the limit of 3.
    EXPECT_TRUE(app.PollRunningClients());
    // Handles are asked from the last entry to the first, and the test expects 0 for the entry
    // "x".
    EXPECT_EQ(asked, (QList<qint64>{44, 33, 0, 11}));
    // The entries for 33 and "x" are removed, and the survivors keep their order.
    EXPECT_EQ(f.state.runningClients, (QStringList{"11", "44"}));
    // Both survivors are still running, so nothing is dropped and the poll returns false.
    EXPECT_FALSE(app.PollRunningClients()); // nothing ended
}

namespace {

// The settings dialog: what it was asked, and its answer.
class FakeSettingsDialog final : public ISettingsDialog {
public:
    // showModal returns answer, where true stands for OK; shown counts how many times it was
    // called.
    bool answer = false;
    int shown = 0;
    // The main window is a fixed 800x600 and the dialog 260x190, and moveTo ignores the position
    // it is given.
    QRect mainWindowGeometry() const override { return {0, 0, 800, 600}; }
    QSize dialogSize() const override { return {260, 190}; }
    void moveTo(const QPoint&) override {}
    void LoadConfig() override {}
    bool showModal() override {
        ++shown;
        return answer;
    }
};

// The user's folders in the fixture's own folder: the key of remembered passwords is made there.
struct SettingsFixture : AppFixture {
    // The existing XDG_DATA_HOME is saved so the destructor can put it back for later tests.
    QByteArray earlierData = qgetenv("XDG_DATA_HOME");
    explicit SettingsFixture(std::optional<QJsonObject> extension = std::nullopt)
        : AppFixture(std::move(extension)) {
        // Pointing the data folder into the fixture keeps the password key file inside the
        // temporary folder.
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        state.settings.fileName = dir.filePath("青云.ini");
    }
    ~SettingsFixture() { qputenv("XDG_DATA_HOME", earlierData); }
    // fileText returns the settings file decoded from ANSI, or an empty string when the file
    // cannot be opened.
    QString fileText() const {
        QFile file(state.settings.fileName);
        return file.open(QIODevice::ReadOnly) ? fromAnsi(file.readAll()) : QString();
    }
};

} // namespace

TEST(TuClientApp, TheSettingsAreReadAtCreationAndSavedAtTheEnd) {
    SettingsFixture f;
    {
        QFile file(f.state.settings.fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The ini is written in ANSI with CRLF line ends, before the app exists, because settings
        // are read at creation.
        file.write(toAnsi(u"[Config]\r\nFullScreen=yes\r\n[客户端]\r\n默认账号=玩家\r\n"
                          u"默认服务器=12\r\n分辨率=1\r\n"));
    }
    {
        TuClientApp app(f.state, f.dialogs);
        // "yes" in the file comes back as "YES".
        EXPECT_EQ(f.state.settings.fullScreenText, "YES");
        EXPECT_EQ(f.state.settings.currentAccount, "玩家");
        // The file says 默认服务器=12, but copying the record after the settings leaves the id at 0.
        EXPECT_EQ(f.state.selectedServerId, 0); // the record's copy is made after the settings
        app.setMainForm(&f.view);
        // Restarting the timer with interval 0 and waiting 20 ms lets the event loop run the
        // start-up tick.
        app.timer()->start(0);
        QTest::qWait(20); // the start-up tick fills the two drop-downs
        // Resolution index 1 from the file is selected and gives "1920x1080", and level index 2 is
        // selected.
        EXPECT_EQ(f.view.resolutionSelected, 1);
        EXPECT_EQ(f.state.settings.g_sResolution, "1920x1080");
        EXPECT_EQ(f.view.levelSelected, 2);
        // Index 2 is chosen here; it shows up later as 分辨率=2 once OK saves the settings.
        app.ResolutionComboboxChange(2, QStringLiteral("1024x768"));
        app.XnComboboxChange(0);
        EXPECT_EQ(f.state.settings.g_nXnTask, 0);

        // The settings button: Cancel saves nothing, OK saves; no dialog, nothing happens.
        app.ShowSettings();
        // The ShowSettings call before this returned without showing anything because no dialog
        // was set.
        FakeSettingsDialog dialog;
        app.setSettingsDialog(&dialog);
        const QString before = f.fileText();
        // With answer false (Cancel), the file text must stay the same.
        app.ShowSettings();
        EXPECT_EQ(f.fileText(), before);
        dialog.answer = true;
        app.ShowSettings();
        // shown is 2, not 3, which confirms that the call without a dialog showed nothing.
        EXPECT_EQ(dialog.shown, 2);
        EXPECT_TRUE(f.fileText().contains(u"分辨率=2"));
        // Index 0 is set after the last save, so 分辨率=0 can only come from the save at destruction.
        f.state.settings.resolutionIndex = 0;
        app.setMainForm(nullptr);
    }
    // The app's destructor saved the settings when the inner scope closed.
    EXPECT_TRUE(f.fileText().contains(u"分辨率=0")); // saved when the object goes
}

// Three extension blocks are tried: none gives 8 connections, download_connections 3 gives 3, and
// 1 gives 1. The rate limit and timeouts come from the ini and the state in every case.
TEST(TuClientApp, TheUpdateTransfersGetThePublishersCeilingAndThePlayersLimit) {
    const struct {
        const char* name;
        std::optional<QJsonObject> extension;
        int connections;
    } cases[] = {
        {"no extension block", std::nullopt, 8},
        {"a ceiling", QJsonObject{{"download_connections", 3}}, 3},
        {"no segments", QJsonObject{{"download_connections", 1}}, 1},
    };
    for (const auto& c : cases) {
        SettingsFixture f(c.extension);
        // 下载限速=2000000 in the ini becomes rateLimit 2,000,000.
        writeFile(f.state.settings.fileName, toAnsi(u"[客户端]\r\n下载限速=2000000\r\n"));
        // The first value of the pair is the stall timeout (1234) and the second is the connect
        // timeout (5678).
        f.state.timeouts.transfer = {1234, 5678};
        TuClientApp app(f.state, f.dialogs);
        const TransferOptions options = app.transferOptions();
        EXPECT_EQ(options.connections, c.connections) << c.name;
        EXPECT_EQ(options.rateLimit, 2'000'000) << c.name;
        EXPECT_EQ(options.timeouts.stallMs, 1234) << c.name;
        EXPECT_EQ(options.timeouts.connectMs, 5678) << c.name;
        // The dialog's choice holds from the next update window on.
        f.state.settings.downloadLimit = 0;
        EXPECT_EQ(app.transferOptions().rateLimit, 0) << c.name;
    }
}

TEST(TuClientApp, RememberedAccountsGoThroughTheAccountControls) {
    SettingsFixture f;
    TuClientApp app(f.state, f.dialogs);
    // With no window, SavePW writes nothing, so the ini file is never created.
    app.SavePW(QStringLiteral("nobody"), QStringLiteral("pw")); // no window: nothing
    EXPECT_FALSE(QFile::exists(f.state.settings.fileName));
    app.setMainForm(&f.view);
    // Each account is saved with the server id in effect at that moment: a with 205, b with 301.
    f.state.directory.link.gSrvid = QStringLiteral("205");
    // A single true in rememberStates makes the view report the remember box as checked.
    f.view.rememberStates = {true};
    app.SavePW(QStringLiteral("a"), QStringLiteral("pa"));
    f.state.directory.link.gSrvid = QStringLiteral("301");
    app.SavePW(QStringLiteral("b"), QStringLiteral("pb"));

    // The server list arrives: the model loads it, the file is read again with the accounts,
    // the browser shows the list.
    int browserShown = 0;
    // The callback counts how often the server browser is shown.
    app.setShowServerList([&] { ++browserShown; });
    f.state.settings.currentAccount = QStringLiteral("a");
    // currentAccount a is saved first, so reading the file again selects a.
    app.SaveSettings();
    // The JSON holds one group and one server tagged 1, so the model ends up with one server.
    app.ApplyServerDefaults(QStringLiteral(
        R"({"serverGroup":[{"name":"G","tag":1}],
            "serverData":[{"srvname":"S","tag":1,"mainsrvid":1,"port":"7000","state":"2"}]})"));
    EXPECT_EQ(app.serverInfo().ServerList().Count(), 1);
    // Reading the file again fills the account list with a and b, puts a's password in the field,
    // and takes the server id 205 saved with a.
    EXPECT_EQ(f.view.accountItems, QStringList({"a", "b"}));
    EXPECT_EQ(f.view.password, "pa");
    EXPECT_EQ(f.state.selectedServerId, 205);
    EXPECT_EQ(browserShown, 1);

    // Choosing b loads its password and its server id 301 and shows the browser a second time.
    f.view.comboText = QStringLiteral("b");
    app.CombboxChange();
    EXPECT_EQ(f.view.password, "pb");
    EXPECT_EQ(browserShown, 2);
    EXPECT_EQ(f.state.directory.link.gSrvid, "301");
    f.view.comboText.clear();
    // Leaving an empty combo puts the hint text back; entering it switches to the Typed look.
    app.CombboxOnExit();
    EXPECT_EQ(f.view.comboText, texts::kAccountHint.toString());
    app.CombboxOnEnter();
    EXPECT_EQ(f.view.comboLook, IAccountView::TextLook::Typed);

    // With a selected and a Yes answer, imageOnclink deletes account a, leaving only b.
    f.view.comboTexts = {QStringLiteral("a")};
    f.dialogs.answer = IDialogs::Answer::Yes;
    app.imageOnclink();
    EXPECT_EQ(f.view.accountItems, QStringList{"b"});
}

TEST(TuClientApp, TheUpdateWindowRunsInTheLocatedGameDirectoryAndSaysWhyItFailed) {
    AppFixture f;
    TuClientApp app(f.state, f.dialogs);
    app.setMainForm(&f.view);
    ClosingUpgradeWindows windows;
    app.setUpgradeWindows(&windows);

    // Before the game directory is located the home path is the launcher's folder: a repair
    // writes nothing there, and the status line says why, in the error colour.
    f.state.uHomePath = f.dir.filePath("launcher") + '/';
    QDir().mkpath(f.state.uHomePath);
    // The repair opens the first update window; the status line must show a failure text in red.
    app.RepairClient();
    EXPECT_EQ(windows.created, 1);
    EXPECT_TRUE(QDir(f.state.uHomePath).isEmpty());
    EXPECT_EQ(f.view.statusRgb, 0xFF0000u);
    EXPECT_TRUE(f.view.statusText.startsWith(texts::kToolFailed))
        << f.view.statusText.toStdString();
    // The worker's status text must not be the finished text.
    EXPECT_NE(f.state.upgradeWindow.worker->shared().StatusText(), texts::kUpgradeFinished);

    // The game directory and the home path become the same folder, holding an empty
    // QorVelto/GameClient.exe.
    f.state.location.gameDir = f.state.uHomePath = f.dir.filePath("game") + '/';
    QDir().mkpath(f.state.uHomePath + "QorVelto");
    QFile client(f.state.uHomePath + "QorVelto/GameClient.exe");
    ASSERT_TRUE(client.open(QIODevice::WriteOnly));
    client.close();
    // A client that is there and no update list: nothing to fetch, the record is written.
    EXPECT_EQ(app.DoHttp().outcome, UpgradeOutcome::NothingNeeded);
    EXPECT_EQ(windows.created, 2);
    EXPECT_TRUE(QFile::exists(f.state.uHomePath + "mod_zelk_version.txt"));
    // Repair wants the full package, whose address the edition information has not given:
    // nothing was tried, so nothing failed.
    app.RepairClient();
    EXPECT_EQ(windows.created, 3);
    ASSERT_TRUE(f.state.upgradeWindow.worker);
    // wait blocks until the worker is done, so its outcome and reason can be read.
    f.state.upgradeWindow.worker->wait();
    EXPECT_EQ(f.state.upgradeWindow.worker->outcome(), UpgradeOutcome::NoAddress);
    EXPECT_TRUE(f.state.upgradeWindow.worker->reason().contains("no address"));
}
