// The launcher as a real process from the start button to the game client, against qordev: the
// demo .dat, a player whose password was remembered, and `--autostart` pressing the button.
#include "dat_fixture.h"
#include "process_runner.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "test_helpers.h"

#include "codec/env_container.h"
#include "codec/md5_digest.h"
#include "datfile/dat_layout.h"
#include "datfile/extension_block.h"
#include "launch/client_env.h"
#include "settings/account_store.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"
#include "test_paths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Title from which settingsFileIn derives the settings file that remember() writes.
constexpr char kTitle[] = "青云志 演示登录器";

// The demo launcher in an empty folder of a sandbox, with the player "player" remembered with
// password and server 101; qordev is started by the test.
class LauncherStart : public ::testing::Test {
protected:
    // Copies the launcher into the sandbox, points QOR_CLIENT_REPORT at a file for the client to
    // report into, and writes the remembered player before any test starts the launcher.
    LauncherStart() {
        QDir().mkpath(sandbox_.path("launcher"));
        exe_ = sandbox_.path("launcher/" + programFile("qorlauncher"));
        EXPECT_TRUE(qor::test::copyBuiltProgram("qorlauncher", exe_));
        report_ = sandbox_.path("client-report.json");
        sandbox_.setVariable("QOR_CLIENT_REPORT", report_);
        remember();
    }

    // buildDat reads dev_->port(), so the backend must be started first.
    void startBackend(const QJsonObject& config = {}) { dev_.emplace(config); }

    // The demo .dat pointed at the backend; `record` replaces record fields.
    void buildDat(const QJsonObject& record = {}) {
        QByteArray text = readFile(qor::test::sourcePath(QStringLiteral("demo/demo.json")));
        // The demo description names a fixed local address; it is changed to this backend's port.
        text.replace("127.0.0.1:18080", "127.0.0.1:" + QByteArray::number(dev_->port()));
        QJsonObject description = QJsonDocument::fromJson(text).object();
        // The skin path is made to point into the source tree, because the rewritten description
        // is saved in the sandbox, away from the demo folder.
        description["skin"] = qor::test::sourcePath(QStringLiteral("demo/skin/main.txt"));
        QJsonObject fields = description["record"].toObject();
        // Fields given by the caller overwrite the record's own fields or are added to it; every
        // other field is kept.
        for (auto it = record.begin(); it != record.end(); ++it)
            fields[it.key()] = it.value();
        description["record"] = fields;
        const QString descriptionPath = sandbox_.path("demo.json");
        writeFile(descriptionPath, QJsonDocument(description).toJson());
        const ToolRun build =
            runTool(qor::test::builtProgram("qorpack"),
                    {"dat", "build", descriptionPath, "-o", dat::companionPath(exe_)});
        ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
    }

    void remember() {
        const QString folder = sandbox_.settingsFolder();
        QDir().mkpath(folder);
        Result<IniFile> ini = IniFile::open(settingsFileIn(folder, QString::fromUtf8(kTitle)));
        ASSERT_TRUE(ini);
        // One stored account: player "player" with password "secret" on server 101.
        const QJsonObject entry{{"acount", "player"}, {"Pw", "secret"}, {"gSrvid", "101"},
                                {"dip", ""},          {"comBoxId", 0},  {"PcSign", 0}};
        const QJsonObject store{{"Username", QJsonArray{entry}}};
        // The account list is encoded with the store key of the default extension, which the demo
        // launcher uses to decode it.
        const Result<QString> pams =
            store::encodeText(QString::fromUtf8(QJsonDocument(store).toJson()),
                              store::keyBytes(LauncherExtension::defaults().storeKey));
        ASSERT_TRUE(pams);
        // Makes "player" the default account, the one --autostart signs in with.
        ini->writeString(profile::kClient, profile::kDefaultAccount, u"player");
        ini->writeString(profile::kStoreSection, profile::kStoreKey, *pams);
        ASSERT_TRUE(ini->save());
    }

    // Runs the launcher with --autostart until it ends; its log.
    QString runToTheEnd(int* exitCode) {
        auto launcher = sandbox_.start(exe_, {"--autostart"});
        // Updating, signing in and starting the client can take long, so the wait is up to 90 s.
        const bool ended = launcher->waitForFinished(90000);
        const QString log = QString::fromUtf8(launcher->readAllStandardError());
        EXPECT_TRUE(ended) << log.toStdString();
        stop(*launcher);
        *exitCode = launcher->exitStatus() == QProcess::NormalExit ? launcher->exitCode() : -1;
        return log;
    }

    // The game directory the launcher chose, from its log.
    static QString gameDirOf(const QString& log) {
        static const QString kLine = QStringLiteral("game directory: ");
        const qsizetype at = log.indexOf(kLine);
        if (at < 0)
            return {};
        const qsizetype from = at + kLine.size();
        // Takes the text after the marker up to the next space; a log line "game directory: /s/g/
        // …" gives "/s/g/". Callers append file names straight on, so the directory ends with a
        // separator.
        return log.mid(from, log.indexOf(u' ', from) - from);
    }

    QJsonObject clientReport() const {
        EXPECT_TRUE(waitUntil([this] { return QFile::exists(report_); }, 20000))
            << "qorclient wrote no report";
        return QJsonDocument::fromJson(readFile(report_)).object();
    }

    ProcessSandbox sandbox_;
    std::optional<QordevRunner> dev_;
    QString exe_;
    QString report_;
};

} // namespace

TEST_F(LauncherStart, AFirstStartFetchesTheClientSignsInStartsItAndEnds) {
    startBackend();
    buildDat();
    int exitCode = -1;
    const QString log = runToTheEnd(&exitCode);
    EXPECT_EQ(exitCode, 0) << log.toStdString();
    EXPECT_TRUE(log.contains("the launcher ends: the game client started")) << log.toStdString();
    const QString game = gameDirOf(log);
    ASSERT_FALSE(game.isEmpty()) << log.toStdString();

    // The update window fetched and unpacked the client package.
    EXPECT_GE(dev_->requests("/packages/client.zip").size(), 1);
    // The update step downloaded the client package and unpacked it into QorVelto under the game
    // directory.
    EXPECT_TRUE(QFile::exists(game + "QorVelto/GameClient.exe"));
    EXPECT_EQ(dev_->requests("/api/user/login").size(), 1);

    const Result<IniFile> ini = IniFile::open(game + "QorVelto/ini/launcher.ini");
    ASSERT_TRUE(ini);
    // The launcher has written the client's ini file, including a FullScreen value.
    EXPECT_FALSE(ini->readString(u"Config", u"FullScreen", {}).isEmpty());

    // env.json is decoded with the default extension's env key, then compared with the template
    // clientEnvText gives only in shape, not in values.
    const Result<QByteArray> envText = decodeEnvFile(readFile(game + "QorVelto/env.json"),
                                                     LauncherExtension::defaults().envKey.toUtf8());
    ASSERT_TRUE(envText) << envText.error().toStdString();
    const QJsonObject env = QJsonDocument::fromJson(*envText).object();
    EXPECT_EQ(jsonShape(env), jsonShape(QJsonDocument::fromJson(clientEnvText({})).object()));
    EXPECT_EQ(env["user_id"], "10001");
    EXPECT_EQ(env["user_name"], "player");
    EXPECT_EQ(env["srvname"], "青云一区");

    const QJsonObject seen = clientReport();
    EXPECT_EQ(seen["player"], "player");
    EXPECT_EQ(seen["server"], "青云一区");
    EXPECT_EQ(seen["address"], "127.0.0.1");
    EXPECT_EQ(seen["arguments"], (QJsonArray{"-loader", "-res_task", "8"}));
    // The client ran in the QorVelto folder; QFileInfo equality makes the check independent of how
    // each path is spelled.
    EXPECT_TRUE(QFileInfo(seen["cwd"].toString()) == QFileInfo(game + "QorVelto"));
}

// An update list names both a new launcher and a new .dat: the launcher must still sign in and
// start the client, then end and let the replaced launcher start exactly once.
TEST_F(LauncherStart, AListNamingANewLauncherAndDatEndsItAndTheNewLauncherStartsOnce) {
#ifdef Q_OS_WIN
    // A Windows program as the new launcher: the self-update stand-in, which, started without
    // arguments, appends the last line of its own file to started.log beside it.
    const QByteArray newLauncher =
        readFile(qor::test::builtProgram("update_chain_probe")) + "\nnew\n";
    const QString launcherFile = QStringLiteral("qorlauncher.exe");
    QString started; // beside the new launcher, once the game directory is known
#else
    // The shell script appends one "new" line to started.log each time it runs, so the number of
    // lines counts its starts.
    QString started = sandbox_.path("started.log");
    const QByteArray newLauncher = "#!/bin/sh\necho new >> '" + started.toUtf8() + "'\n";
    const QString launcherFile = QStringLiteral("qorlauncher");
#endif
    // Arbitrary bytes; only their MD5 is checked after the replacement.
    const QByteArray newDat = "the new configuration";
    writeFile(sandbox_.path("new-launcher"), newLauncher);
    writeFile(sandbox_.path("new-dat"), newDat);
    // This backend serves one version file for the launcher path and one for the .dat path.
    startBackend(
        {{"packages",
          QJsonObject{{"/l/qorlauncher",
                       QJsonObject{{"versions", QJsonArray{sandbox_.path("new-launcher")}}}},
                      {"/d/qorlauncher.dat",
                       QJsonObject{{"versions", QJsonArray{sandbox_.path("new-dat")}}}}}}});
    // The update list gives, for the launcher and for the .dat, the download address, the target
    // file name and the MD5 the download must match.
    const QJsonObject list{{"LoginURL", dev_->url("/l/qorlauncher")},
                           {"LoginVerFile", launcherFile},
                           {"LoginVerMD5", md5Hex(newLauncher)},
                           {"LoginVerZip", 2},
                           {"DatURL", dev_->url("/d/qorlauncher.dat")},
                           {"DatVerFile", "qorlauncher.dat"},
                           {"DatVerMD5", md5Hex(newDat)},
                           {"DatVerZip", 2}};
    // A second qordev only serves the update list; the record field UpdateListURL points the
    // launcher to it.
    QordevRunner lists({{"update", QJsonObject{{"list", list}}}});
    buildDat({{"UpdateListURL", lists.url("/update/list.json")}});

    int exitCode = -1;
    const QString log = runToTheEnd(&exitCode);
    EXPECT_EQ(exitCode, 0) << log.toStdString();
    EXPECT_TRUE(log.contains("the launcher ends: the launcher or its .dat is replaced"))
        << log.toStdString();
    // The sign-in is still sent, and the client started.
    EXPECT_EQ(clientReport()["player"], "player");

    const QString game = gameDirOf(log);
    ASSERT_FALSE(game.isEmpty()) << log.toStdString();
    if (started.isEmpty())
        started = game + "started.log";
    EXPECT_TRUE(waitUntil(
        [&] {
            // Waits up to 30 s for both files in the game directory to hold the new content and
            // for the new launcher to have left its log.
            return MD5File(game + launcherFile).valueOr("") == md5Hex(newLauncher) &&
                   MD5File(game + "qorlauncher.dat").valueOr("") == md5Hex(newDat) &&
                   QFile::exists(started);
        },
        30000))
        << log.toStdString();
    // Half a second more, so a second start of the new launcher would have written its line before
    // the file is checked.
    QThread::msleep(500);
    EXPECT_EQ(readFile(started), "new\n") << "the new launcher started once";
}
