/*
 * Drives GameStart through its start sequence with every outside step replaced by a recording
 * seam, then checks the order of those calls, the message boxes and status lines, the launched
 * process and the files left behind. The fixture builds a temporary game directory holding both
 * clients' executables. Its SendLogin seam sets the user id and login flag and calls StartGame
 * again, so the launch happens inside the sign-in. Each test sets fields and then calls make().
 * Later changes to fixture fields such as info.FMaxClient still reach the same start, and the
 * refused-launch test relies on that.
 */
#include "launch/game_start.h"

#include "codec/env_container.h"
#include "common/status_line.h"
#include "common/texts.h"
#include "model/t_server_info.h"
#include "model/t_update_items.h"
#include "settings/game_settings.h"
#include "settings/ini_file.h"
#include "update/t_file_down_manager.h"

#include "fake_window.h"
#include "qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using qor::test::FakeDialogs;
using qor::test::FakeLauncherView;

namespace {

// The clientEnvInputs seam hands this key to the start, and readEnv decodes env.json with it, so
// both must match for readEnv to return anything.
constexpr char kKey[] = "LaunchKey1";

// Keeps every status line with its type, so tests can check the last message and its severity.
struct RecordingStatus final : IStatusLine {
    QList<std::pair<TMessageType, QString>> lines;
    void Print(TMessageType type, const QString& message) override {
        lines.append({type, message});
    }
};

// A game directory with the clients' folders, the start with every seam recording its call,
// and a sign-in that accepts the player and continues with the start as the account flow does.
class GameStartTest : public ::testing::Test {
protected:
    GameStartTest() {
        // gameDir ends with a slash because the paths below and the expected executable paths are
        // built by plain concatenation.
        gameDir = dir.path() + u'/';
        launcherDir = gameDir + QStringLiteral("launcher/");
        QDir().mkpath(launcherDir);
        // Both clients' executables exist so either launch can find its program; the
        // refused-launch test deletes one to reach the missing-client message.
        for (const char* file : {"QorVelto/GameClient.exe", "QorCoCos/CocosPc_release.exe"})
            writeFile(gameDir + QLatin1String(file), "client");
        // The ini folder exists here; one test removes it to check that the start creates it.
        QDir().mkpath(gameDir + QStringLiteral("QorVelto/ini"));
        // The trailing space is checked later: the expected SendLogin, SavePW and currentAccount
        // strings show the account is passed on untrimmed.
        view.accountText = QStringLiteral("player 1 ");
        view.password = QStringLiteral("secret");

        // Each seam appends its name to calls, so a test can compare the whole list to check the
        // order of steps.
        GameStartSeams& s = seams;
        // These point at fixture fields, so a test can change the user id, login flag or server
        // between presses.
        s.userId = &userId;
        s.boLoginSucess = &boLoginSucess;
        s.serverTitle = &serverTitle;
        s.serverAddress = &serverAddress;
        // Forces the task level to 2 whatever the test chose before the press.
        s.rebuildSettingLists = [this] {
            calls << "rebuildSettingLists";
            settings.g_nXnTask = 2;
        };
        s.readUpdateListUrl = [this] { return updateListUrl; };
        s.DoUpdate = [this](bool bo) { calls << QStringLiteral("DoUpdate(%1)").arg(bo); };
        s.ClinetVersionMd5 = [this] { calls << "ClinetVersionMd5"; };
        s.DoHttp = [this] { calls << "DoHttp"; };
        // The comma expressions record the call and then return the value; with replaceDat true
        // the start goes on to terminate and sign in without launching, as the replacement test
        // shows.
        s.UpdateDatFile = [this] { return calls << "UpdateDatFile", replaceDat; };
        s.UpdateMySelf = [this] { return calls << "UpdateMySelf", false; };
        s.ReleaseRequiredFiles = [this] { return calls << "ReleaseRequiredFiles", Status(); };
        s.CreateShortCut = [this] { return calls << "CreateShortCut", Status(); };
        s.UpdateSysFiles = [this] { calls << "UpdateSysFiles"; };
        s.UpdateBgFiles = [this] { calls << "UpdateBgFiles"; };
        s.enableMiniTimer = [this](bool on) { calls << QStringLiteral("miniTimer(%1)").arg(on); };
        s.clearAtCheckVer = [this] { calls << "clearAtCheckVer"; };
        // Acts as the account flow: it records the credentials, marks the player signed in and
        // re-enters StartGame, so the process start and terminate are recorded inside this call,
        // before SavePW.
        s.SendLogin = [this](const QString& id, const QString& pw) {
            calls << QStringLiteral("SendLogin(%1,%2)").arg(id, pw);
            userId = QStringLiteral("10001");
            boLoginSucess = true;
            start->StartGame();
            return true;
        };
        s.SavePW = [this](const QString& id, const QString&) { calls << "SavePW(" + id + ")"; };
        // Reads the fixture fields at call time, so env.json carries the id that SendLogin has
        // just set.
        s.clientEnvInputs = [this] {
            ClientEnvInputs in;
            in.userId = userId;
            in.serverTitle = serverTitle;
            in.serverAddress = serverAddress;
            in.serverPort = 7000;
            in.envKey = QString::fromLatin1(kKey);
            return in;
        };
        // Keeps each ProcessStart and returns startResult, which a test sets to a failure to reach
        // the failed-start path.
        s.startProcess = [this](const platform::ProcessStart& p) {
            calls << "start";
            started.push_back(p);
            return startResult;
        };
        // Only recorded; the test process keeps running.
        s.requestTermination = [this](const QString&) { calls << "terminate"; };
    }

    // Builds a fresh GameStart each time, replacing any earlier one, and attaches the view; the
    // input-check test calls it once per case so no state carries over.
    GameStart& make() {
        start = std::make_unique<GameStart>(
            GameStart::Parts{gameDir, launcherDir, cocos, settings, runningClients, info,
                             fileDownManager, state, filesReady},
            GameStart::Ports{dialogs, status}, seams, QStringLiteral("Launcher"));
        start->setAccountView(&view);
        return *start;
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Returns an empty object when env.json is missing, cannot be decoded with kKey or is not
    // JSON, so isEmpty() shows whether a readable file was written.
    QJsonObject readEnv(const QString& folder) const {
        QFile file(gameDir + folder + QStringLiteral("/env.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const Result<QByteArray> text = decodeEnvFile(file.readAll(), kKey);
        return text ? QJsonDocument::fromJson(*text).object() : QJsonObject();
    }

    QTemporaryDir dir;
    QString gameDir, launcherDir;
    bool cocos = false;
    GameSettings settings;
    QStringList runningClients;
    TServerInfo info;
    TFileDownManager fileDownManager;
    GameStartState state;
    bool filesReady = false;
    FakeDialogs dialogs;
    RecordingStatus status;
    FakeLauncherView view;
    GameStartSeams seams;
    std::unique_ptr<GameStart> start;

    QString userId;
    bool boLoginSucess = false;
    QString serverTitle = QStringLiteral("青云一区");
    QString serverAddress = QStringLiteral("127.0.0.1");
    QString updateListUrl = QStringLiteral("http://127.0.0.1/list.json");
    bool replaceDat = false;
    QStringList calls;
    std::vector<platform::ProcessStart> started;
    // Left default-constructed, which the start treats as a successful launch in the first test.
    platform::ProcessStartResult startResult;
};

TEST_F(GameStartTest, FirstPressRunsEveryStepInOrderAndLaunchesInsideTheSignIn) {
    settings.g_nXnTask = 0; // whatever was chosen, the sign-in phase resets it
    settings.fullScreenText = QStringLiteral("No");
    // One update item of each download type; only one of the three ends up queued with the
    // download manager, found below as FILE2.PAK.
    for (const TutDownType type : {dtSystem, dtBackground, dtDownIfNeed}) {
        TUpdateItem* item = info.UpdateItems().Add();
        item->SetFileName(QStringLiteral("file%1.pak").arg(int(type)));
        item->SetDownType(type);
    }
    // Expected below as miniTimer(1).
    info.FEnabledMini = true;
    make().StartGame();

    EXPECT_EQ(calls,
              (QStringList{"rebuildSettingLists", "DoUpdate(1)", "ClinetVersionMd5", "DoHttp",
                           "DoUpdate(0)", "UpdateDatFile", "UpdateMySelf", "ReleaseRequiredFiles",
                           "CreateShortCut", "UpdateSysFiles", "UpdateBgFiles", "miniTimer(1)",
                           "clearAtCheckVer", "SendLogin(player 1 ,secret)", "start", "terminate",
                           "SavePW(player 1 )"}));
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_EQ(settings.currentAccount, "player 1 ");
    EXPECT_EQ(start->lastOutcome().kind, StartOutcome::Kind::Launched);
    EXPECT_TRUE(userId.isEmpty()); // a later press signs in again
    // Files are not marked ready here, unlike the last test, which has no update items.
    EXPECT_FALSE(filesReady);
    ASSERT_EQ(fileDownManager.count(), 1);
    EXPECT_TRUE(fileDownManager.Find(QStringLiteral("FILE2.PAK")));

    ASSERT_EQ(started.size(), 1u);
    const QString exe = QDir::toNativeSeparators(gameDir + "QorVelto/GameClient.exe");
    EXPECT_EQ(QString::fromStdString(started[0].program), exe);
    // The task count is 8 because rebuildSettingLists set level 2, and resTaskCount(2) is 8.
    EXPECT_EQ(started[0].arguments, (std::vector<std::string>{"-loader", "-res_task", "8"}));
    EXPECT_EQ(QString::fromStdString(started[0].commandLine), exe + " -loader -res_task 8");
    EXPECT_EQ(QString::fromStdString(started[0].workingDir),
              QDir::toNativeSeparators(gameDir + "QorVelto/"));
    // The start also keeps the count it passed to the client in its state.
    EXPECT_EQ(state.resTaskCount, 8);

    const Result<IniFile> ini = IniFile::open(gameDir + "QorVelto/ini/launcher.ini");
    ASSERT_TRUE(ini);
    // The FullScreen value comes from settings.fullScreenText, written into the QorVelto
    // launcher.ini.
    EXPECT_EQ(ini->readString(u"Config", u"FullScreen", {}), "No");
    const QJsonObject env = readEnv(QStringLiteral("QorVelto"));
    EXPECT_EQ(env.value("user_id").toString(), "10001"); // written before the id was cleared
    EXPECT_EQ(env.value("title").toString(), serverTitle);
    EXPECT_EQ(env.value("port").toInt(), 7000);
}

TEST_F(GameStartTest, TheCocosClientSkipsTheUpdateListAndTheLauncherIni) {
    // With cocos set the start uses the QorCoCos folder, skips DoUpdate(1) and the system files
    // and writes no launcher.ini, but still writes env.json.
    cocos = true;
    info.UpdateItems().Add()->SetDownType(dtSystem);
    make().StartGame();

    EXPECT_FALSE(calls.contains("DoUpdate(1)"));
    EXPECT_FALSE(calls.contains("UpdateSysFiles"));
    EXPECT_TRUE(calls.contains("ClinetVersionMd5"));
    ASSERT_EQ(started.size(), 1u);
    const QString exe = QDir::toNativeSeparators(gameDir + "QorCoCos/CocosPc_release.exe");
    EXPECT_EQ(QString::fromStdString(started[0].commandLine), exe + " Qor -lcdir");
    EXPECT_EQ(QString::fromStdString(started[0].workingDir),
              QDir::toNativeSeparators(gameDir + "QorCoCos/"));
    EXPECT_FALSE(QFile::exists(gameDir + "QorVelto/ini/launcher.ini"));
    EXPECT_FALSE(readEnv(QStringLiteral("QorCoCos")).isEmpty());
}

// The checks before anything runs, each with its message box; the server comes first.
TEST_F(GameStartTest, InputChecksInTheirOrder) {
    struct Case {
        const char* name;
        QString title, account, password;
        QStringView message;
    };
    const QString t = QStringLiteral("一区");
    // The first case has neither server nor account and expects the server message, which fixes
    // the order of the checks.
    const Case cases[] = {
        {"no server wins over an empty account", {}, {}, {}, texts::kChooseServerFirst},
        {"empty account", t, {}, {}, texts::kAccountEmpty},
        {"empty password", t, QStringLiteral("a"), {}, texts::kPasswordEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shared fixture records are cleared for each case, and make() gives each case a new
        // start.
        calls.clear();
        dialogs.boxes.clear();
        serverTitle = c.title;
        view.accountText = c.account;
        view.password = c.password;
        make().StartGame();
        ASSERT_EQ(dialogs.boxes.size(), 1);
        EXPECT_EQ(dialogs.boxes[0].text, c.message.toString());
        EXPECT_EQ(dialogs.boxes[0].caption, texts::kHintCaption.toString());
        EXPECT_EQ(dialogs.boxes[0].icon, IDialogs::Icon::Error);
        // No seam may run until the inputs pass.
        EXPECT_TRUE(calls.isEmpty()) << calls.join(',').toStdString();
        EXPECT_EQ(start->lastOutcome().kind, StartOutcome::Kind::Refused);
    }
}

TEST_F(GameStartTest, ARefusedLaunchSignsInAgainWithWhatIsTypedNext) {
    // With no client slots allowed, the launch is refused with a message box and no process, and
    // no user id is left behind.
    info.FMaxClient = 0;
    make().StartGame();
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].text, texts::kNoMoreClients.toString());
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(userId.isEmpty());

    // The next press is another player's: signed in as that one, never launched as the first.
    info.FMaxClient = 3;
    dialogs.boxes.clear();
    calls.clear();
    view.accountText = QStringLiteral("player 2");
    // Removing the executable sends the second press to the missing-client status line instead of
    // a box.
    QFile::remove(gameDir + "QorVelto/GameClient.exe");
    start->StartGame();
    // The new account is signed in, so the earlier refusal kept nothing of the first player's
    // sign-in.
    EXPECT_TRUE(calls.contains("SendLogin(player 2,secret)"));
    ASSERT_FALSE(status.lines.isEmpty());
    EXPECT_EQ(status.lines.last().first, mtError);
    EXPECT_EQ(status.lines.last().second,
              texts::kClientMissing.arg(QDir::toNativeSeparators("QorVelto/GameClient.exe")));
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(userId.isEmpty());
}

TEST_F(GameStartTest, TheLauncherIniFolderIsMadeWhenThePackageHasNone) {
    QDir(gameDir + "QorVelto/ini").removeRecursively();
    make().StartGame();
    EXPECT_EQ(start->lastOutcome().kind, StartOutcome::Kind::Launched);
    // GetLauncherIniPath falls back to the game directory when the launcher directory has no ini,
    // so this is the file the start created.
    EXPECT_TRUE(QFileInfo::exists(GetLauncherIniPath(launcherDir, gameDir)));
}

TEST_F(GameStartTest, AFailedStartKeepsTheLauncherAndTheNextPressSignsInAgain) {
    startResult.failure = platform::ProcessStartResult::Failure::System;
    // The code is appended to kClientStartFailed as it stands.
    startResult.errorCode = 193;
    make().StartGame();
    EXPECT_EQ(status.lines.last(),
              std::make_pair(mtError, texts::kClientStartFailed.toString() + "193"));
    // A failed start leaves the process running.
    EXPECT_FALSE(calls.contains("terminate"));
    EXPECT_EQ(start->lastOutcome().kind, StartOutcome::Kind::Failed);
    EXPECT_TRUE(userId.isEmpty());

    calls.clear();
    // NoRunner gives kNoClientRunner with no code appended.
    startResult.failure = platform::ProcessStartResult::Failure::NoRunner;
    start->StartGame();
    EXPECT_TRUE(calls.contains("SendLogin(player 1 ,secret)"));
    EXPECT_EQ(status.lines.last(), std::make_pair(mtError, texts::kNoClientRunner.toString()));
}

TEST_F(GameStartTest, AReplacementStillSignsInAndAHeldStartDoesNothing) {
    replaceDat = true;
    // Returns false and leaves boLoginSucess unset, so the start is held after the sign-in.
    seams.SendLogin = [this](const QString&, const QString&) {
        calls << "SendLogin";
        return false;
    };
    make().StartGame();
    // After UpdateDatFile comes terminate, then the sign-in, and none of the later release or
    // launch steps.
    EXPECT_EQ(calls,
              (QStringList{"rebuildSettingLists", "DoUpdate(1)", "ClinetVersionMd5", "DoHttp",
                           "DoUpdate(0)", "UpdateDatFile", "terminate", "SendLogin"}));

    calls.clear();
    userId = QStringLiteral("10001"); // signed in, but held (boLoginSucess false)
    start->StartGame();
    // With a user id but no successful login, a press runs no seam and shows no box.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

// There are no update items at all: the files are marked ready and the mini timer is turned off.
TEST_F(GameStartTest, FilesReadyWithoutSystemOrBackgroundFiles) {
    make().StartGame();
    EXPECT_TRUE(filesReady);
    EXPECT_TRUE(calls.contains("miniTimer(0)"));
}

TEST(ClientCommand, TaskCountsAndTheLauncherIni) {
    // Levels 0 to 3 halve the count from 32, while 4 and -1 fall back to 8.
    const std::pair<int, int> levels[] = {{0, 32}, {1, 16}, {2, 8}, {3, 4}, {4, 8}, {-1, 8}};
    for (const auto& [level, count] : levels)
        EXPECT_EQ(resTaskCount(level), count) << level;

    QTemporaryDir dir;
    const QString launcher = dir.path() + "/launcher/";
    const QString game = dir.path() + "/game/";
    // With no ini on the launcher side, the path is under the game directory.
    EXPECT_EQ(GetLauncherIniPath(launcher, game), game + "QorVelto/ini/launcher.ini");
    QDir().mkpath(launcher + "QorVelto/ini");
    QFile(launcher + "QorVelto/ini/launcher.ini").open(QIODevice::WriteOnly);
    // Once the launcher folder holds the ini, its path is chosen instead.
    EXPECT_EQ(GetLauncherIniPath(launcher, game), launcher + "QorVelto/ini/launcher.ini");
}

} // namespace
