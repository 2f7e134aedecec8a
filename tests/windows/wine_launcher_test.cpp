// The Windows build of the launcher under Wine, driven from this machine: the native qordev
// serves it and the native qorpack reads what it wrote. scripts/cross-win --test runs this
// program with QOR_WIN_BIN_DIR (the Windows build's bin/) and the Wine environment of that
// build (WINEPREFIX, and a Chinese locale: the players' code page 936).
#include "dat_fixture.h"
#include "process_runner.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "test_helpers.h"
#include "test_paths.h"

#include "codec/ansi_text.h"
#include "datfile/extension_block.h"
#include "settings/account_store.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

QString winBin() {
    const QString dir = qEnvironmentVariable("QOR_WIN_BIN_DIR");
    if (dir.isEmpty())
        ADD_FAILURE() << "QOR_WIN_BIN_DIR is not set: scripts/cross-win --test runs this program";
    return dir;
}

// A path of this machine as a Windows program under Wine names it.
QString underWine(const QString& path) {
    return QStringLiteral("Z:") + QDir::toNativeSeparators(path);
}

// And back: Wine's drive Z: is this machine's root; drive C: is the prefix's.
QString onHost(QString path) {
    path = QDir::fromNativeSeparators(path);
    if (path.startsWith(u"Z:", Qt::CaseInsensitive))
        return path.mid(2);
    if (path.startsWith(u"C:", Qt::CaseInsensitive))
        return qEnvironmentVariable("WINEPREFIX") + QStringLiteral("/drive_c") + path.mid(2);
    return path;
}

// The user's temporary folder of the prefix, where the launcher keeps its settings file.
QString wineTemp() {
    return qEnvironmentVariable("WINEPREFIX") + QStringLiteral("/drive_c/users/") +
           qEnvironmentVariable("USER", QStringLiteral("root")) + QStringLiteral("/Temp");
}

// The demo launcher (its Windows build) in an empty folder of a sandbox, under a title of its
// own so that its settings file and mutex are its own too.
class WineLauncher : public ::testing::Test {
protected:
    WineLauncher()
        : title_(
              QStringLiteral("青云志 演示 %1").arg(QRandomGenerator::global()->bounded(1 << 30))) {
        QDir().mkpath(sandbox_.path("launcher"));
        exe_ = sandbox_.path("launcher/qorlauncher.exe");
        EXPECT_TRUE(QFile::copy(winBin() + "/qorlauncher.exe", exe_));
        report_ = sandbox_.path("client-report.json");
        // The client started from the unpacked package finds Qt's DLLs through the search path.
        sandbox_.setVariable("WINEPATH", underWine(winBin()));
        sandbox_.setVariable("QOR_CLIENT_REPORT", underWine(report_));
        sandbox_.setVariable("WINEDEBUG", "-all");
    }
    ~WineLauncher() override { QFile::remove(settingsFile()); }

    QString settingsFile() const { return settingsFileIn(wineTemp(), title_); }

    // The demo .dat pointed at the backend, for the launcher in the sandbox.
    void buildDat(const QString& path) {
        QByteArray text = readFile(sourcePath(QStringLiteral("demo/demo.json")));
        text.replace("127.0.0.1:18080", "127.0.0.1:" + QByteArray::number(dev_->port()));
        QJsonObject description = QJsonDocument::fromJson(text).object();
        description["skin"] = sourcePath(QStringLiteral("demo/skin/main.txt"));
        QJsonObject record = description["record"].toObject();
        record["Title"] = title_;
        description["record"] = record;
        const QString descriptionPath = sandbox_.path("demo.json");
        writeFile(descriptionPath, QJsonDocument(description).toJson());
        const ToolRun build =
            runTool(builtProgram("qorpack"), {"dat", "build", descriptionPath, "-o", path});
        ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
    }

    // The player "玩家一号" remembered with password and server 101, written here in GBK as
    // a launcher of the field writes it (the password in the legacy plain form).
    void remember() {
        QDir().mkpath(wineTemp());
        Result<IniFile> ini = IniFile::open(settingsFile());
        ASSERT_TRUE(ini);
        const QJsonObject entry{{"acount", "玩家一号"}, {"Pw", "secret"},
                                {"gSrvid", "101"},      {"dip", ""},
                                {"comBoxId", 0},        {"PcSign", 0}};
        const Result<QString> pams = store::encodeText(
            QString::fromUtf8(QJsonDocument(QJsonObject{{"Username", QJsonArray{entry}}}).toJson()),
            store::keyBytes(LauncherExtension::defaults().storeKey));
        ASSERT_TRUE(pams);
        ini->writeString(profile::kClient, profile::kDefaultAccount, u"玩家一号");
        ini->writeString(profile::kStoreSection, profile::kStoreKey, *pams);
        ASSERT_TRUE(ini->save());
    }

    // `wine qorlauncher.exe ARGS` until it ends; its exit code (-1 when it did not end) and log.
    int run(const QStringList& args, QString* log, int timeoutMs = 120000) {
        auto launcher =
            sandbox_.start(QStringLiteral("wine"), QStringList{exe_} + args, sandbox_.path("."));
        const bool ended = launcher->waitForFinished(timeoutMs);
        *log = QString::fromUtf8(launcher->readAllStandardError());
        stop(*launcher);
        return ended && launcher->exitStatus() == QProcess::NormalExit ? launcher->exitCode() : -1;
    }

    ProcessSandbox sandbox_;
    std::optional<QordevRunner> dev_;
    QString title_;
    QString exe_;
    QString report_;
};

// The game directory the launcher chose, from its log, as a path of this machine.
QString gameDirOf(const QString& log) {
    static const QString kLine = QStringLiteral("game directory: ");
    const qsizetype at = log.indexOf(kLine);
    if (at < 0)
        return {};
    const qsizetype from = at + kLine.size();
    QString dir = onHost(log.mid(from, log.indexOf(u' ', from) - from).trimmed());
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

} // namespace

TEST_F(WineLauncher, FromAnEmptyFolderThroughTheStartButtonToTheClient) {
    // The demo package carries the Windows build of the demo client.
    dev_.emplace(
        QJsonObject{{"demo_client", QJsonObject{{"program", winBin() + "/qorclient.exe"}}}});
    buildDat(sandbox_.path("launcher/qorlauncher.dat"));
    remember();
    QString log;
    const int exitCode = run({"--autostart"}, &log);
    EXPECT_EQ(exitCode, 0) << log.toStdString();
    EXPECT_TRUE(log.contains("the launcher ends: the game client started")) << log.toStdString();
    const QString game = gameDirOf(log);
    ASSERT_FALSE(game.isEmpty()) << log.toStdString();

    // The update window fetched and unpacked the client package; the sign-in went out.
    EXPECT_GE(dev_->requests("/packages/client.zip").size(), 1);
    EXPECT_TRUE(QFile::exists(game + "QorVelto/GameClient.exe"));
    const QList<QJsonObject> logins = dev_->requests("/api/user/login");
    ASSERT_EQ(logins.size(), 1);

    // The hand-off file as the native tool reads it.
    const ToolRun decoded =
        runTool(builtProgram("qorpack"), {"env", "decode", game + "QorVelto/env.json"});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err.toStdString();
    const QJsonObject env = QJsonDocument::fromJson(decoded.out).object();
    EXPECT_EQ(env["user_name"], "玩家一号");
    EXPECT_EQ(env["srvname"], "青云一区");

    // The Windows client read the same file.
    ASSERT_TRUE(waitUntil([this] { return QFile::exists(report_); }, 30000))
        << "qorclient.exe wrote no report";
    const QJsonObject seen = QJsonDocument::fromJson(readFile(report_)).object();
    EXPECT_EQ(seen["player"], "玩家一号");
    EXPECT_EQ(seen["arguments"], (QJsonArray{"-loader", "-res_task", "8"}));

    // The settings file stays in the code page: GBK, read back as the account it remembered.
    const QByteArray settings = readFile(settingsFile());
    EXPECT_TRUE(settings.contains(toGbk(u"默认账号=玩家一号"))) << settings.toStdString();
    EXPECT_FALSE(settings.contains(QStringLiteral("玩家一号").toUtf8()));
}

TEST_F(WineLauncher, ThePreviewIsTheNativeOnesPicture) {
    dev_.emplace();
    const QString dat = sandbox_.path("demo.dat");
    buildDat(dat);
    const QString native = sandbox_.path("native.png");
    const ToolRun own = runTool(builtProgram("qorlauncher"), {"--preview", native, "--dat", dat});
    ASSERT_EQ(own.exitCode, 0) << own.err.toStdString();
    QString log;
    const QString windows = sandbox_.path("windows.png");
    ASSERT_EQ(run({"--preview", underWine(windows), "--dat", underWine(dat)}, &log), 0)
        << log.toStdString();

    const QImage a = QImage(native).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(windows).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(a.size(), b.size());
    // Font rendering differs a little between the systems' font engines; boxes instead of
    // glyphs, a missing picture or a control out of place differ a lot.
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int delta =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            differing += delta > 64;
        }
    const double share = double(differing) / (double(a.width()) * a.height());
    EXPECT_LT(share, 0.01) << differing << " pixels differ";
}

namespace {

// A qorpack command run twice, natively and as the Windows build under Wine, on files of this
// machine: {in:NAME} is an input of the sandbox, {out} the command's output file.
struct TwoRuns {
    ToolRun native, windows;
    QByteArray nativeFile, windowsFile;
};

TwoRuns runBoth(const QString& folder, const QStringList& pattern) {
    TwoRuns runs;
    for (const bool onWindows : {false, true}) {
        const QString out = folder + (onWindows ? "/windows.out" : "/native.out");
        QStringList args;
        for (QString word : pattern) {
            if (word == u"{out}")
                word = onWindows ? underWine(out) : out;
            else if (word.startsWith(u"{in:"))
                word = (onWindows ? underWine(folder) + u'\\' : folder + u'/') +
                       word.mid(4).chopped(1);
            args << word;
        }
        ToolRun& run = onWindows ? runs.windows : runs.native;
        run = onWindows ? runTool("wine", QStringList{winBin() + "/qorpack.exe"} + args)
                        : runTool(builtProgram("qorpack"), args);
        (onWindows ? runs.windowsFile : runs.nativeFile) = readFile(out);
        QFile::remove(out);
    }
    return runs;
}

} // namespace

// The publisher's tool gives the same answers on both systems: the same bytes where it writes
// files, the same lines where it prints.
TEST(WineQorpack, GivesTheNativeAnswers) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // The demo's description with its skin beside it, and files made by the native tool.
    QDir().mkpath(folder + "/skin");
    for (const QString& name : QDir(sourcePath("demo/skin")).entryList(QDir::Files))
        QFile::copy(sourcePath("demo/skin/") + name, folder + "/skin/" + name);
    QJsonObject description =
        QJsonDocument::fromJson(readFile(sourcePath("demo/demo.json"))).object();
    description["skin"] = "skin/main.txt";
    writeFile(folder + "/demo.json", QJsonDocument(description).toJson());
    ASSERT_EQ(runTool(builtProgram("qorpack"),
                      {"dat", "build", folder + "/demo.json", "-o", folder + "/demo.dat"})
                  .exitCode,
              0);
    ASSERT_EQ(runTool(builtProgram("qorpack"),
                      {"form", "compile", folder + "/skin/main.txt", "-o", folder + "/main.bin"})
                  .exitCode,
              0);
    // A remembered-account store.
    writeFile(folder + "/store.json", R"({"Username":[{"acount":"玩家一号","Pw":"secret",)"
                                      R"("gSrvid":"101","dip":"","comBoxId":0,"PcSign":0}]})");
    const ToolRun store =
        runTool(builtProgram("qorpack"), {"store", "encode", folder + "/store.json"});
    ASSERT_EQ(store.exitCode, 0) << store.err.toStdString();
    writeFile(folder + "/settings.ini", "[UerID]\r\npams=" + store.out.trimmed() + "\r\n");
    writeFile(folder + "/env.json",
              R"({"user_id":"10001","user_name":"玩家一号","title":"青云一区","port":7000})");
    ASSERT_EQ(runTool(builtProgram("qorpack"),
                      {"env", "encode", folder + "/env.json", "-o", folder + "/env.bin"})
                  .exitCode,
              0);

    // A written file is compared byte for byte, or, where the format carries random bytes (the
    // .dat's and the hand-off file's ciphers), by what the native tool reads from it.
    const struct {
        const char* what;
        QStringList args;
        bool writes;
        QStringList readBack; // empty: the bytes are compared
    } cases[] = {
        {"dat build", {"dat", "build", "{in:demo.json}", "-o", "{out}"}, true, {"dat", "show"}},
        {"dat show", {"dat", "show", "{in:demo.dat}"}, false, {}},
        {"form compile", {"form", "compile", "{in:skin/main.txt}", "-o", "{out}"}, true, {}},
        {"form print", {"form", "print", "{in:main.bin}"}, false, {}},
        {"env encode", {"env", "encode", "{in:env.json}", "-o", "{out}"}, true, {"env", "decode"}},
        {"env decode", {"env", "decode", "{in:env.bin}"}, false, {}},
        {"store decode", {"store", "decode", "{in:settings.ini}"}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TwoRuns runs = runBoth(folder, c.args);
        EXPECT_EQ(runs.native.exitCode, 0) << runs.native.err.toStdString();
        EXPECT_EQ(runs.windows.exitCode, runs.native.exitCode) << runs.windows.err.toStdString();
        EXPECT_EQ(runs.windows.out, runs.native.out);
        if (!c.writes)
            continue;
        EXPECT_FALSE(runs.nativeFile.isEmpty());
        if (c.readBack.isEmpty()) {
            EXPECT_EQ(runs.windowsFile, runs.nativeFile);
            continue;
        }
        const auto readBack = [&](const QByteArray& bytes) {
            writeFile(folder + "/read-back", bytes);
            return runTool(builtProgram("qorpack"), c.readBack + QStringList{folder + "/read-back"})
                .out;
        };
        const QByteArray fromNative = readBack(runs.nativeFile);
        EXPECT_FALSE(fromNative.isEmpty());
        EXPECT_EQ(readBack(runs.windowsFile), fromNative);
    }
}
