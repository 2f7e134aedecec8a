// Self-update against qordev: the new launcher and .dat are fetched, verified and put in place
// by the replacement scripts, and the new launcher starts once; nothing unverified is ever
// handed to a script.
#include "codec/md5_digest.h"
#include "common/status_line.h"
#include "fake_window.h"
#include "model/t_server_info.h"
#include "package_fixture.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "test_helpers.h"
#include "test_paths.h"
#include "update/self_update.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

class Lines : public IStatusLine {
public:
    void Print(TMessageType, const QString& message) override { lines.append(message); }
    QStringList lines;
};

// A launcher stand-in: the probe program, which, started by a script, notes `version` in
// started.log beside it.
QByteArray standIn(const char* version) {
    return readBytes(qor::test::builtProgram("update_chain_probe")) + '\n' + version + '\n';
}

// A game folder with a running launcher stand-in and its .dat, and qordev serving new ones.
struct GameFolder {
    QTemporaryDir root;
    QString game = root.filePath("game/");
    QString exe = game + programFile("qorlauncher");
    QString dat = game + "qorlauncher.dat";
    QString log = game + "started.log";
    QByteArray newLauncher = standIn("new");
    QByteArray newDat = "new configuration";
    std::unique_ptr<QordevRunner> qordev;
    TServerInfo info;

    GameFolder() {
        QDir().mkpath(game);
        writeBytes(exe, standIn("old"));
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeBytes(dat, "old configuration");
        QJsonObject packages;
        packages.insert(
            "/l/" + programFile("qorlauncher"),
            QJsonObject{{"versions", QJsonArray{writeBytes(root.filePath("l.bin"), newLauncher)}}});
        packages.insert(
            "/d/qorlauncher.dat",
            QJsonObject{{"versions", QJsonArray{writeBytes(root.filePath("d.bin"), newDat)}}});
        qordev = std::make_unique<QordevRunner>(QJsonObject{{"packages", packages}});
        info.FLoginVerURL = qordev->url("/l/" + programFile("qorlauncher"));
        info.FLoginVerFile = programFile("qorlauncher");
        info.FLoginVerMD5 = md5Hex(newLauncher);
        info.FDatVerURL = qordev->url("/d/qorlauncher.dat");
        info.FDatVerFile = "qorlauncher.dat";
        info.FDatVerMD5 = md5Hex(newDat);
    }
};

// The start button's order: the .dat first; the launcher is not current, so its script starts
// the new launcher after both replacements. The scripts wait for this process (which goes on)
// only as long as their bound allows.
TEST(SelfUpdate, BothFilesReplacedAndTheNewLauncherStartedOnce) {
    GameFolder s;
    Lines status;
    FakeLauncherView bars;
    SelfUpdate update(s.info, s.exe, s.game, status, &bars);
    update.bounds = {20, "0.1"};

    EXPECT_FALSE(update.UpdateDatFile()) << "the launcher must be replaced too";
    const QString datScript = update.lastScript();
    ASSERT_FALSE(datScript.isEmpty());
    EXPECT_TRUE(update.UpdateMySelf());
    const QString launcherScript = update.lastScript();
    EXPECT_EQ(status.lines,
              (QStringList{"检查Dat文件版本...", "开始下载配置文件...", "配置下载完成请登录游戏",
                           "配置下载完成请登录游戏...", "检查登陆器版本...", "开始下载登陆器...",
                           "登陆器更新完成，请重新打开登陆器", "登陆器更新完成..."}));
    EXPECT_EQ(bars.progressPosition[int(IProgressView::Bar::Current)], s.newLauncher.size());

    EXPECT_TRUE(waitUntil(
        [&] { return !QFileInfo::exists(datScript) && !QFileInfo::exists(launcherScript); },
        20000));
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(s.log).size() > 0; }, 5000));
    EXPECT_EQ(MD5File(s.exe).valueOr(""), md5Hex(s.newLauncher));
    EXPECT_EQ(MD5File(s.dat).valueOr(""), md5Hex(s.newDat));
    EXPECT_TRUE(QFileInfo(s.exe).isExecutable());
    QThread::msleep(300);
    EXPECT_EQ(readBytes(s.log), "new\n")
        << "the .dat script started no launcher, the other the new one";
}

TEST(SelfUpdate, NothingUnverifiedOrCurrentIsReplaced) {
    const struct {
        const char* what;
        std::function<void(TServerInfo&, const GameFolder&)> change;
        QStringList lines;
    } cases[] = {
        {"no address", [](TServerInfo& i, const GameFolder&) { i.FLoginVerURL.clear(); }, {}},
        {"current",
         [](TServerInfo& i, const GameFolder& s) { i.FLoginVerMD5 = MD5File(s.exe).valueOr(""); },
         {"检查登陆器版本...", "登陆器更新完成..."}},
        {"another digest",
         [](TServerInfo& i, const GameFolder&) { i.FLoginVerMD5 = md5Hex("something else"); },
         {"检查登陆器版本...", "开始下载登陆器...",
          QStringLiteral("更新失败：") + programFile("qorlauncher"), "登陆器更新完成..."}},
        // It would never match the installed launcher: replaced again at every start.
        {"the digest in lower case",
         [](TServerInfo& i, const GameFolder&) { i.FLoginVerMD5 = i.FLoginVerMD5.toLower(); },
         {"检查登陆器版本...", "开始下载登陆器...",
          QStringLiteral("更新失败：") + programFile("qorlauncher"), "登陆器更新完成..."}},
        {"no digest",
         [](TServerInfo& i, const GameFolder&) { i.FLoginVerMD5.clear(); },
         {"检查登陆器版本...", "开始下载登陆器...",
          QStringLiteral("更新失败：") + programFile("qorlauncher"), "登陆器更新完成..."}},
        {"failed download",
         [](TServerInfo& i, const GameFolder& s) { i.FLoginVerURL = s.qordev->url("/missing"); },
         {"检查登陆器版本...", "开始下载登陆器...", "登陆器更新完成..."}},
        {"a name that climbs",
         [](TServerInfo& i, const GameFolder&) {
             i.FLoginVerFile = "../" + programFile("qorlauncher");
         },
         {"检查登陆器版本...", "开始下载登陆器...", "登陆器更新完成..."}},
    };
    for (const auto& c : cases) {
        GameFolder s;
        c.change(s.info, s);
        Lines status;
        SelfUpdate update(s.info, s.exe, s.game, status, nullptr);
        EXPECT_FALSE(update.UpdateMySelf()) << c.what;
        EXPECT_TRUE(update.lastScript().isEmpty()) << c.what;
        EXPECT_EQ(status.lines, c.lines) << c.what;
        EXPECT_EQ(readBytes(s.exe), standIn("old")) << c.what;
    }
}

// Without a launcher address the launcher counts as current: the .dat script starts it.
TEST(SelfUpdate, ADatAloneEndsTheLauncher) {
    GameFolder s;
    s.info.FLoginVerURL.clear();
    Lines status;
    SelfUpdate update(s.info, s.exe, s.game, status, nullptr);
    update.bounds = {20, "0.1"};
    EXPECT_TRUE(update.UpdateDatFile());
    ASSERT_FALSE(update.lastScript().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(update.lastScript()); }, 20000));
    EXPECT_EQ(readBytes(s.dat), s.newDat);
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(s.log).size() > 0; }, 5000));
    EXPECT_EQ(readBytes(s.log), "old\n") << "the launcher in place started";
}

// The whole road in processes of their own: a launcher reads a list naming a new launcher and a
// new .dat, starts the scripts and ends; the scripts wait for it, put both files in place and
// start the new launcher once.
TEST(SelfUpdate, EndToEndTheLauncherEndsAndComesBackNew) {
    QTemporaryDir root;
    const QString game = root.filePath("game/");
    QDir().mkpath(game);
    const QString exe = game + programFile("qorlauncher");
    writeBytes(exe, standIn("old"));
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeBytes(game + "qorlauncher.dat", "old configuration");
    const QString log = game + "started.log";
    const QByteArray newLauncher = standIn("new");
    const QByteArray newDat = "new configuration";
    QJsonObject packages;
    packages.insert(
        "/l/" + programFile("qorlauncher"),
        QJsonObject{{"versions", QJsonArray{writeBytes(root.filePath("l"), newLauncher)}}});
    packages.insert("/d/qorlauncher.dat",
                    QJsonObject{{"versions", QJsonArray{writeBytes(root.filePath("d"), newDat)}}});
    QordevRunner files({{"packages", packages}});
    const QJsonObject list{{"LoginURL", files.url("/l/" + programFile("qorlauncher"))},
                           {"LoginVerFile", programFile("qorlauncher")},
                           {"LoginVerMD5", md5Hex(newLauncher)},
                           {"LoginVerZip", 2},
                           {"DatURL", files.url("/d/qorlauncher.dat")},
                           {"DatVerFile", "qorlauncher.dat"},
                           {"DatVerMD5", md5Hex(newDat)},
                           {"DatVerZip", 2}};
    QordevRunner qordev({{"update", QJsonObject{{"list", list}}}});

    QProcess launcher;
    launcher.start(exe, {qordev.url("/update/list.json")});
    ASSERT_TRUE(launcher.waitForFinished(30000));
    EXPECT_EQ(launcher.exitCode(), 3) << "a script was started: the launcher ends";
    const QString printed = QString::fromUtf8(launcher.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("登陆器更新完成，请重新打开登陆器")) << printed.toStdString();

    EXPECT_TRUE(waitUntil([&] { return QFileInfo(log).size() > 0; }, 20000));
    QThread::msleep(300);
    EXPECT_EQ(readBytes(log), "new\n") << "the new launcher started once";
    EXPECT_EQ(MD5File(exe).valueOr(""), md5Hex(newLauncher));
    EXPECT_EQ(MD5File(game + "qorlauncher.dat").valueOr(""), md5Hex(newDat));
}

} // namespace
