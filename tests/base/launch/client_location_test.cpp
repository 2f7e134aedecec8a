// Client location and the launcher copies, with temporary folders as the game directory, the
// launcher's directory and the registry stand-in.
#include "launch/client_location.h"

#include "qstring_printer.h"
#include "registry.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;

namespace {

QString fixture(const QString& name) {
    return qor::test::sourcePath(QStringLiteral("tests/fixtures/pe/")) + name;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

void makeClientDir(const QString& dir, bool cocos = false) {
    const QString client = dir + (cocos ? "QorCoCos" : "QorVelto");
    QDir().mkpath(client + (cocos ? "/dev" : "/ui"));
    put(client + "/libcrypto-1_1.dll", "dll");
}

// A sandbox: the registry stand-in in a configuration folder of its own, and a launcher (a PE
// fixture named qorlauncher.exe with its .dat) in a folder of the test's choosing.
class Sandbox {
public:
    Sandbox() : earlierConfig_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
        forgetGameDir();
    }
    ~Sandbox() {
        qputenv("XDG_CONFIG_HOME", earlierConfig_);
        forgetGameDir();
    }

    QString dir(const QString& relative) const { return root.filePath(relative) + "/"; }

    LauncherFiles launcherIn(const QString& folder, const QString& peFixture = "chinese.exe") {
        LauncherFiles files;
        files.exePath = folder + "qorlauncher.exe";
        files.datPath = folder + "qorlauncher.dat";
        files.sAppName = "QorDemo";
        files.appid = 1234;
        put(files.exePath, bytesOf(fixture(peFixture)));
        put(files.datPath, "the launcher's .dat");
        return files;
    }

    QTemporaryDir root;

private:
    // On Windows the value is in the user's registry, which the configuration folder does not
    // reach.
    static void forgetGameDir() {
#ifdef Q_OS_WIN
        QSettings(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\VeltoClient\\ExePath"),
                  QSettings::NativeFormat)
            .remove(QStringLiteral("Path1234"));
#endif
    }

    QByteArray earlierConfig_;
};

} // namespace

TEST(ClientLocation, ClientDirectoryMarkersByClientKind) {
    QTemporaryDir root;
    const QString dir = root.filePath("g") + "/";
    EXPECT_FALSE(IsGameClientDir(dir, false));
    QDir().mkpath(dir + "QorVelto/ui");
    EXPECT_FALSE(IsGameClientDir(dir, false)) << "no libcrypto";
    QDir().mkpath(dir + "QorVelto/libcrypto-1_1.dll");
    EXPECT_FALSE(IsGameClientDir(dir, false)) << "a folder is no library";
    QDir(dir + "QorVelto").rmdir("libcrypto-1_1.dll");
    put(dir + "QorVelto/libcrypto-1_1.dll", "dll");
    EXPECT_TRUE(IsGameClientDir(dir, false));
    EXPECT_TRUE(IsGameClientDir(root.filePath("g"), false)) << "without the trailing separator";
    EXPECT_FALSE(IsGameClientDir(dir, true));
    QDir().mkpath(dir + "QorCoCos/dev");
    EXPECT_FALSE(IsGameClientDir(dir, true));
    put(dir + "QorCoCos/libcrypto-1_1.dll", "dll");
    EXPECT_TRUE(IsGameClientDir(dir, true));
    QDir(dir + "QorVelto").removeRecursively();
    EXPECT_FALSE(IsGameClientDir(dir, false));
}

// Inside a client directory: that is the game directory, nothing is recorded or copied into it,
// and the copies go one folder up when none is there.
TEST(ClientLocation, InsideAClientDirectory) {
    Sandbox box;
    const QString game = box.dir("games/青云志");
    makeClientDir(game);
    const LauncherFiles launcher = box.launcherIn(game);

    const LocatedGameDir located = locateGameDir(launcher, false);
    EXPECT_EQ(located.gameDir, game);
    EXPECT_TRUE(located.inside);
    EXPECT_EQ(readGameDirValue(1234), QString());

    placeLauncherCopies(launcher, located);
    EXPECT_FALSE(QFileInfo::exists(game + "QorDemo.exe"));
    EXPECT_FALSE(QFileInfo::exists(game + "QorDemo.dat"));
    const QString up = box.dir("games");
    EXPECT_EQ(bytesOf(up + "QorDemo.exe"), bytesOf(launcher.exePath));
    EXPECT_EQ(bytesOf(up + "QorDemo.dat"), bytesOf(launcher.datPath));
    EXPECT_TRUE(QFileInfo(up + "QorDemo.exe").permissions() & QFile::ExeOwner ||
                !(QFileInfo(launcher.exePath).permissions() & QFile::ExeOwner));

    // An AppName.exe up there leaves both files alone.
    put(up + "QorDemo.exe", "the player's own");
    put(up + "QorDemo.dat", "its .dat");
    placeLauncherCopies(launcher, located);
    EXPECT_EQ(bytesOf(up + "QorDemo.exe"), "the player's own");
    EXPECT_EQ(bytesOf(up + "QorDemo.dat"), "its .dat");

    // The Cocos client's markers count in Cocos mode only.
    const QString cocos = box.dir("cocos");
    makeClientDir(cocos, true);
    const LauncherFiles inCocos = box.launcherIn(cocos);
    EXPECT_TRUE(locateGameDir(inCocos, true).inside);
    EXPECT_FALSE(locateGameDir(inCocos, false).inside);
}

// From a download folder: "VeltoClient" + appid beside the launcher, created and recorded, then
// reused by every later start.
TEST(ClientLocation, FromADownloadFolder) {
    Sandbox box;
    const QString downloads = box.dir("下载");
    const LauncherFiles launcher = box.launcherIn(downloads);

    const LocatedGameDir located = locateGameDir(launcher, false);
    const QString created = downloads + "VeltoClient1234/";
    EXPECT_EQ(located.gameDir, created);
    EXPECT_FALSE(located.inside);
    EXPECT_TRUE(QFileInfo(created).isDir());
    EXPECT_EQ(readGameDirValue(1234), created);
#ifndef Q_OS_WIN // the registry itself there
    EXPECT_TRUE(bytesOf(QString::fromStdString(platform::registryStandInFile()))
                    .contains(("Path1234=" + created).toUtf8()));
#endif

    placeLauncherCopies(launcher, located);
    EXPECT_EQ(bytesOf(created + "QorDemo.exe"), bytesOf(launcher.exePath));
    EXPECT_EQ(bytesOf(created + "QorDemo.dat"), bytesOf(launcher.datPath));
    EXPECT_FALSE(QFileInfo::exists(box.dir("") + "QorDemo.exe")) << "no copy one folder up";

    // Started again from elsewhere: the recorded folder.
    const LauncherFiles elsewhere = box.launcherIn(box.dir("desktop"));
    EXPECT_EQ(locateGameDir(elsewhere, false).gameDir, created);

    // A recorded folder that is gone is made anew beside the launcher and recorded.
    QDir(created).removeRecursively();
    const QString again = box.dir("desktop") + "VeltoClient1234/";
    EXPECT_EQ(locateGameDir(elsewhere, false).gameDir, again);
    EXPECT_EQ(readGameDirValue(1234), again);

    // Values written by other tools: trimmed, and a trailing separator added.
    const QString other = box.dir("other");
    QDir().mkpath(other);
    ASSERT_TRUE(platform::writeRegistryText("SOFTWARE\\VeltoClient\\ExePath", "Path1234",
                                            ("  " + other.chopped(1) + " ").toStdString()));
    EXPECT_EQ(locateGameDir(elsewhere, false).gameDir, other);
}

// A copy already in the game directory is replaced when it is older or carries another
// description; an equal or newer one, or one whose version has another number of parts, stays.
TEST(ClientLocation, LauncherCopyReplacedByDescriptionAndVersion) {
    const struct {
        const char* copy;
        bool replaced;
    } cases[] = {
        {"launcher-2.0.9.exe", true},   // older 游戏登陆器
        {"chinese.exe", false},         // equal: 2.0.10.0
        {"launcher-2.0.11.exe", false}, // newer
        {"launcher-2.0.10.exe", false}, // 2.0.10 against 2.0.10.0: other part count
        {"normal-x64.exe", true},       // the game client's description
        {"no-version.exe", true},       {"not-pe.exe", true},
    };
    for (const auto& c : cases) {
        Sandbox box;
        const LauncherFiles launcher = box.launcherIn(box.dir("dl"), "chinese.exe");
        const QString game = box.dir("game");
        QDir().mkpath(game);
        ASSERT_TRUE(writeGameDirValue(1234, game));
        put(game + "QorDemo.exe", bytesOf(fixture(c.copy)));
        put(game + "QorDemo.dat", "the copy's .dat");

        const LocatedGameDir located = locateGameDir(launcher, false);
        ASSERT_EQ(located.gameDir, game);
        placeLauncherCopies(launcher, located);
        EXPECT_EQ(bytesOf(game + "QorDemo.exe"),
                  c.replaced ? bytesOf(launcher.exePath) : bytesOf(fixture(c.copy)))
            << c.copy;
        EXPECT_EQ(bytesOf(game + "QorDemo.dat"),
                  c.replaced ? bytesOf(launcher.datPath) : QByteArray("the copy's .dat"))
            << c.copy;
    }
}

// The copies' names: the .dat follows the launcher's companion rule, and a record name that is
// no plain file name makes no copy at all.
TEST(ClientLocation, CopyNames) {
    Sandbox box;
    LauncherFiles launcher = box.launcherIn(box.dir("dl"));
    const QString game = box.dir("dl/VeltoClient1234");
    launcher.sAppName = "Texer";
    placeLauncherCopies(launcher, locateGameDir(launcher, false));
    EXPECT_TRUE(QFileInfo::exists(game + "Texer.exe"));
    EXPECT_EQ(bytesOf(game + "Tdatr.dat"), bytesOf(launcher.datPath));

    for (const QString& name : {QString(), QStringLiteral(".."), QStringLiteral("../up"),
                                QStringLiteral("a\\b"), QStringLiteral("C:x")}) {
        launcher.sAppName = name;
        placeLauncherCopies(launcher, {game, false});
        EXPECT_EQ(QDir(game).entryList(QDir::Files).size(), 2) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(box.dir("dl") + "up.exe"));
    }
}

// A missing or foreign client executable comes back from the first program of the game
// directory with the engine client's description.
TEST(ClientLocation, ClientRestoredFromAnEngineCopy) {
    Sandbox box;
    const QString game = box.dir("game");
    QDir().mkpath(game + "QorVelto");
    QDir().mkpath(game + "z.exe");                           // a folder is no file
    put(game + "a.exe", bytesOf(fixture("chinese.exe")));    // the launcher's description
    put(game + "B.EXE", bytesOf(fixture("normal-x86.exe"))); // "Qor velto engine"
    put(game + "c.exe", bytesOf(fixture("normal-x64.exe"))); // "Qor Velto"
    put(game + "d.txt", bytesOf(fixture("normal-x64.exe")));
    EXPECT_EQ(ListFiles(game + "*.exe"),
              (QStringList{game + "a.exe", game + "B.EXE", game + "c.exe"}));
    EXPECT_EQ(ListFiles(box.dir("missing") + "*.exe"), QStringList());

    const QString client = game + "QorVelto/GameClient.exe";
    EXPECT_EQ(restoreClientExecutable(game, false), std::optional<QString>(game + "B.EXE"));
    EXPECT_EQ(bytesOf(client), bytesOf(fixture("normal-x86.exe")));
    EXPECT_EQ(restoreClientExecutable(game, false), std::nullopt) << "nothing to repair";

    put(client, bytesOf(fixture("chinese.exe")));
    EXPECT_EQ(restoreClientExecutable(game, false), std::optional<QString>(game + "B.EXE"));
    EXPECT_EQ(bytesOf(client), bytesOf(fixture("normal-x86.exe")));

    // The Cocos client's executable; its folder is not created.
    EXPECT_EQ(restoreClientExecutable(game, true), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(game + "QorCoCos/CocosPc_release.exe"));
    QDir().mkpath(game + "QorCoCos");
    EXPECT_EQ(restoreClientExecutable(game, true), std::optional<QString>(game + "B.EXE"));
    EXPECT_EQ(clientExecutable(game, true), game + "QorCoCos/CocosPc_release.exe");

    // Without a recognised copy nothing happens.
    const QString bare = box.dir("bare");
    QDir().mkpath(bare + "QorVelto");
    put(bare + "a.exe", bytesOf(fixture("chinese.exe")));
    EXPECT_EQ(restoreClientExecutable(bare, false), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(bare + "QorVelto/GameClient.exe"));
}
