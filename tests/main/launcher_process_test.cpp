// The launcher as a real process under the offscreen platform.
#include "damage.h"
#include "dat_fixture.h"
#include "process_runner.h"
#include "test_helpers.h"

#include "common/texts.h"
#include "datfile/dat_layout.h"
#include "test_paths.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// A launcher copy in its own folder with its companion .dat beside it.
QString install(const ProcessSandbox& sandbox, const QString& folder, const QByteArray& dat) {
    // Several installs share one sandbox, so every copy gets a folder of its own.
    QDir().mkpath(sandbox.path(folder));
    const QString exe = sandbox.path(folder + u'/' + programFile("qorlauncher"));
    // Clears a copy left by an earlier call with the same folder, which happens when the
    // unreadable-configuration loop reuses folder x.
    QFile::remove(exe);
    EXPECT_TRUE(qor::test::copyBuiltProgram("qorlauncher", exe));
    // The .dat is placed where the launcher looks for it: its companion path beside the program.
    writeFile(dat::companionPath(exe), dat);
    return exe;
}

} // namespace

// Two copies in different folders with the same title: the second must hand over to the first and
// end with code 0 without ever showing windows.
TEST(LauncherProcess, ASecondStartWithTheSameTitleRaisesTheFirstAndEnds) {
    ProcessSandbox sandbox;
    const QString first = install(sandbox, "a", datWithTitle(QStringLiteral("青云")));
    const QString second = install(sandbox, "b", datWithTitle(QStringLiteral("青云")));

    auto running = sandbox.start(first, {});
    QString firstLog;
    // The first copy must have shown its windows before the second starts, otherwise the two would
    // race to become the running instance.
    ASSERT_TRUE(waitForStderr(*running, "windows shown", firstLog)) << firstLog.toStdString();

    // The second launcher starts from folder b, so only the matching title links it to the first.
    auto again = sandbox.start(second, {});
    again->waitForFinished(10000);
    // ASSERT rather than EXPECT: if the second copy still runs after 10 s, its exit status and log
    // would mean nothing.
    ASSERT_EQ(again->state(), QProcess::NotRunning);
    EXPECT_EQ(again->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again->exitCode(), 0);
    const QString secondLog = QString::fromUtf8(again->readAllStandardError());
    EXPECT_TRUE(secondLog.contains("asked to come to the front")) << secondLog.toStdString();
    EXPECT_FALSE(secondLog.contains("windows shown"));

    // The first copy has to log that it was brought forward and must keep running afterwards.
    EXPECT_TRUE(waitForStderr(*running, "coming to the front", firstLog)) << firstLog.toStdString();
    EXPECT_EQ(running->state(), QProcess::Running);
    stop(*running);
}

TEST(LauncherProcess, StartUpOpensTheDatOnce) {
    ProcessSandbox sandbox;
    // Single launcher with its own .dat; only the log up to the windows appearing is examined.
    auto launcher = sandbox.start(install(sandbox, "a", datWithTitle(QStringLiteral("一次"))), {});
    QString log;
    ASSERT_TRUE(waitForStderr(*launcher, "windows shown", log)) << log.toStdString();
    // The start-up tick reads the record afresh afterwards, by design.
    const QString startUp = log.left(log.indexOf("windows shown"));
    EXPECT_EQ(startUp.count("reading the configuration:"), 1) << log.toStdString();
    stop(*launcher);
}

TEST(LauncherProcess, HelpNeedsNoDatAndNoDisplay) {
    ProcessSandbox sandbox;
    // Started straight from the build folder, with no .dat beside it, so --help must work before
    // any configuration is read.
    auto launcher = sandbox.start(qor::test::builtProgram("qorlauncher"), {"--help"});
    ASSERT_TRUE(launcher->waitForFinished(10000));
    EXPECT_EQ(launcher->exitCode(), 0);
    EXPECT_TRUE(launcher->readAllStandardOutput().startsWith("usage: qorlauncher"));
}

// Different titles never block each other: both copies must show their windows and stay running at
// the same time.
TEST(LauncherProcess, DifferentTitlesRunSideBySide) {
    ProcessSandbox sandbox;
    auto one = sandbox.start(install(sandbox, "a", datWithTitle(QStringLiteral("一"))), {});
    auto two = sandbox.start(install(sandbox, "b", datWithTitle(QStringLiteral("二"))), {});
    QString log1, log2;
    EXPECT_TRUE(waitForStderr(*one, "windows shown", log1)) << log1.toStdString();
    EXPECT_TRUE(waitForStderr(*two, "windows shown", log2)) << log2.toStdString();
    EXPECT_EQ(one->state(), QProcess::Running);
    EXPECT_EQ(two->state(), QProcess::Running);
    stop(*one);
    stop(*two);
}

TEST(LauncherProcess, RunsInItsOwnFolderWhateverTheStartingFolder) {
    ProcessSandbox sandbox;
    const QString exe = install(sandbox, "game", datWithTitle(QStringLiteral("cwd")));
    // Started from an unrelated folder; the log must report the launcher's own folder in canonical
    // form, so symbolic links in the sandbox path do not matter.
    auto launcher = sandbox.start(exe, {}, sandbox.path("home"));
    QString log;
    EXPECT_TRUE(waitForStderr(*launcher, "windows shown", log));
    EXPECT_TRUE(log.contains("working directory: " + QDir(sandbox.path("game")).canonicalPath()))
        << log.toStdString();
    stop(*launcher);
}

TEST(LauncherProcess, AnUnreadableConfigurationEndsTheLauncherWithAReason) {
    ProcessSandbox sandbox;
    const QByteArray good = datWithTitle(QStringLiteral("t"));
    // Three bad companion files: none at all, a five-byte file, and the tail of a good file with
    // its start cut off.
    for (const QByteArray& dat : {QByteArray(), QByteArray("short"), good.right(1979)}) {
        const QString exe = install(sandbox, "x", dat);
        // An empty variant stands for a missing .dat: install writes an empty file, which is
        // deleted again here.
        if (dat.isEmpty())
            QFile::remove(dat::companionPath(exe));
        auto launcher = sandbox.start(exe, {});
        launcher->waitForFinished(10000);
        ASSERT_EQ(launcher->state(), QProcess::NotRunning);
        EXPECT_EQ(launcher->exitCode(), 1);
        const QString log = QString::fromUtf8(launcher->readAllStandardError());
        // Exactly one reason line, so the failure is reported once and the launcher ends with code
        // 1 without showing windows.
        EXPECT_EQ(log.count("the launcher ends:"), 1) << log.toStdString();
        EXPECT_FALSE(log.contains("windows shown"));
    }
}

TEST(LauncherProcess, DamagedCompanionFilesGetTheVerdictQorpackGivesAndNeverACrash) {
    ProcessSandbox sandbox;
    // The good file carries a record and one required file of 600 bytes, so the damaged variants
    // also cut into the file section.
    DatContents contents;
    contents.record = recordWith(
        {{ExeField::Title, QStringLiteral("fuzz")}, {ExeField::GameId, QStringLiteral("3")}});
    RequiredFileSource file;
    file.header.name = QStringLiteral("x.dll");
    file.data = QByteArray(600, 'x');
    contents.required = {file};
    const QByteArray good = buildOrFail(contents);
    int i = 0;
    int ended = 0;
    // Random files are at least a block long, so that the record decodes: their sizes decide.
    for (const QByteArray& dat : damagedVariants(good, 12, 99, 1980)) {
        ++i;
        const QString exe = install(sandbox, QStringLiteral("f%1").arg(i), dat);
        // qorpack reads the same damaged file first, and its exit code is the verdict the
        // launcher's result is compared against.
        const ToolRun show =
            runTool(qor::test::builtProgram("qorpack"), {"dat", "show", dat::companionPath(exe)});
        auto launcher = sandbox.start(exe, {});
        QString log;
        // Either it shows its windows or it ends with a reason; it never dies of a signal.
        if (waitForStderr(*launcher, "windows shown", log)) {
            EXPECT_EQ(launcher->state(), QProcess::Running);
            EXPECT_EQ(show.exitCode, 0) << "qorpack: " << show.err.toStdString();
            stop(*launcher);
            continue;
        }
        launcher->waitForFinished(10000);
        ASSERT_EQ(launcher->state(), QProcess::NotRunning);
        // The rest of stderr is appended to what was collected while waiting, so the reason line
        // is searched in the whole log.
        log += QString::fromUtf8(launcher->readAllStandardError());
        // Normal exit with code 1 rules out a signal: a rejected file must end the launcher on
        // purpose.
        EXPECT_EQ(launcher->exitStatus(), QProcess::NormalExit) << log.toStdString();
        EXPECT_EQ(launcher->exitCode(), 1);
        EXPECT_TRUE(log.contains("the launcher ends:")) << log.toStdString();
        // The same reader, the same verdict.
        EXPECT_EQ(show.exitCode, 2) << log.toStdString();
        ++ended;
    }
    // More than six of the variants have to be rejected, so the loop really tests rejection and
    // not just acceptance.
    EXPECT_GT(ended, 6); // random files no longer open windows with a garbage title
}

namespace {

// A .dat built by qorpack from a description in the repository.
QString builtDat(const ProcessSandbox& sandbox, const QString& spec, const QString& name) {
    // The description is taken relative to the repository root, which sourcePath of an empty
    // string gives.
    const QString dat = sandbox.path(name);
    const ToolRun build =
        runTool(qor::test::builtProgram("qorpack"),
                {"dat", "build", qor::test::sourcePath(QString()) + spec, "-o", dat});
    // A build failure is reported here, but the path is returned anyway, so the failure shows up
    // again later in the caller.
    EXPECT_EQ(build.exitCode, 0) << build.err.toStdString();
    return dat;
}

ToolRun preview(const QStringList& args) {
    // Every preview run gets --preview first, followed by the caller's picture path and options.
    return runTool(qor::test::builtProgram("qorlauncher"), QStringList{"--preview"} + args);
}

} // namespace

TEST(LauncherProcess, DatRunsTheLauncherOnAnotherFile) {
    ProcessSandbox sandbox;
    const QString exe = install(sandbox, "a", datWithTitle(QStringLiteral("别处")));
    // The companion .dat is moved away, so the launcher can only find its configuration through
    // --dat.
    QFile::rename(dat::companionPath(exe), sandbox.path("other.dat"));
    // Relative to the folder it was started in, although start-up moves to its own folder.
    auto launcher = sandbox.start(exe, {"--dat", "other.dat"}, sandbox.path(""));
    QString log;
    ASSERT_TRUE(waitForStderr(*launcher, "windows shown", log)) << log.toStdString();
    // The log shows the full path that was resolved, which proves the relative name was joined to
    // the starting folder.
    EXPECT_TRUE(log.contains("reading the configuration: " + sandbox.path("other.dat")))
        << log.toStdString();
    stop(*launcher);
}

// Saves a preview picture for the demo .dat and for the every-class .dat while a launcher with the
// demo's title is already running.
TEST(LauncherProcess, PreviewSavesTheWindowOfTheDemoAndOfEveryControlClass) {
    ProcessSandbox sandbox;
    // A launcher with the same title runs: the preview takes no lock and shows nothing.
    const QString demo = builtDat(sandbox, "demo/demo.json", "demo.dat");
    auto running = sandbox.start(install(sandbox, "a", readFile(demo)), {});
    QString log;
    ASSERT_TRUE(waitForStderr(*running, "windows shown", log)) << log.toStdString();

    struct Case {
        QString dat;
        QString picture;
    };
    for (const Case& c : {Case{demo, sandbox.path("demo.png")},
                          Case{builtDat(sandbox, "demo/every-class/every-class.json", "all.dat"),
                               sandbox.path("all.png")}}) {
        const ToolRun run = preview({c.picture, "--dat", c.dat});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The skin-failure text must not appear, so the whole skin loaded and no part of the
        // picture was left out.
        EXPECT_FALSE(run.err.contains(texts::kSkinLoadFailed.toString())) << run.err.toStdString();
        const QImage picture(c.picture);
        // Both pictures are 960 × 600; the corner pixel is fully transparent and the centre pixel
        // fully opaque.
        ASSERT_EQ(picture.size(), QSize(960, 600)) << c.picture.toStdString();
        EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0); // outside the rounded panel
        EXPECT_EQ(picture.pixelColor(480, 300).alpha(), 255);
    }
    stop(*running);
}

TEST(LauncherProcess, PreviewOfADamagedSkinStillGivesAPicture) {
    ProcessSandbox sandbox;
    DatContents contents;
    contents.record = recordWith(
        {{ExeField::Title, QStringLiteral("坏皮肤")}, {ExeField::GameId, QStringLiteral("4")}});
    // The root and its first property, then nothing: the stream ends inside the root.
    contents.skin = QByteArray("TPF0") + '\x09' + "TMainForm" + '\x08' + "MainForm" + '\x0B' +
                    "ClientWidth" + '\x03' + QByteArray("\x90\x01", 2);
    writeFile(sandbox.path("bad.dat"), buildOrFail(contents));
    const ToolRun run = preview({sandbox.path("bad.png"), "--dat", sandbox.path("bad.dat")});
    // Even with a broken skin the preview ends with 0, reports the skin failure on stderr, and
    // still writes the picture.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(texts::kSkinLoadFailed.toString())) << run.err.toStdString();
    // The picture keeps the width that had been read before the stream broke off.
    EXPECT_EQ(QImage(sandbox.path("bad.png")).width(), 400); // what was read before the damage
}

TEST(LauncherProcess, PreviewOfAnUnreadableDatEndsWithTheReason) {
    ProcessSandbox sandbox;
    // short.dat exists but is too short; missing.dat is never written, so both a bad file and a
    // missing one are covered.
    writeFile(sandbox.path("short.dat"), "short");
    for (const QString& dat : {sandbox.path("short.dat"), sandbox.path("missing.dat")}) {
        const ToolRun run = preview({sandbox.path("x.png"), "--dat", dat});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(dat)) << run.err.toStdString();
        // No picture may be left behind when the configuration could not be read.
        EXPECT_FALSE(QFile::exists(sandbox.path("x.png")));
    }
}

TEST(LauncherProcess, UsageErrorsNameTheProblem) {
    // Each bad command line must end with code 64 and a stderr that starts with the program name,
    // the reason and then the usage text.
    const struct {
        QStringList args;
        const char* reason;
    } cases[] = {
        {{"--frobnicate"}, "unknown argument --frobnicate"},
        {{"extra"}, "unknown argument extra"},
        {{"--dat"}, "--dat needs a file name"},
        {{"--preview", "a.png", "--preview", "b.png"}, "--preview given twice"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(qor::test::builtProgram("qorlauncher"), c.args);
        EXPECT_EQ(run.exitCode, 64) << c.reason;
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("qorlauncher: ") + c.reason + "\nusage:"))
            << run.err.toStdString();
    }
}
