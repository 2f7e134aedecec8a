// The replacement scripts: the batch file's text line by line, and the shell script run for real
// on temporary folders.
#include "package_fixture.h"
#include "qstring_printer.h"
#include "script.h"
#include "test_helpers.h"
#include "update/replace_script.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// One bounded loop of the batch file.
QStringList loop(const QString& label, const QString& action, const QString& path) {
    // Each loop runs the action once, then repeats it while the checked path still exists. The
    // counter stops it after 60 more tries, each about a second apart through the two-ping delay.
    // After that the batch file goes on to its next block whether or not the path is gone.
    return {"set n=0", ":" + label, action,
            "if exist \"" + path +
                "\" if %n% lss 60 (set /a n+=1 >nul & ping -n 2 127.0.0.1 "
                ">nul & goto " +
                label + ")"};
}

QStringList del(const QString& label, const QString& path) {
    // A delete loop checks the path it deletes, so it ends as soon as the file is gone.
    return loop(label, "del \"" + path + "\"", path);
}

QStringList move(const QString& label, const QString& from, const QString& to) {
    // A move loop checks the source rather than the destination, so a move that succeeded ends the
    // loop at once.
    return loop(label, "move \"" + from + "\" \"" + to + "\"", from);
}

// Each case lists the whole batch file. Forward slashes in the inputs come out as backslashes, and
// the folder is removed with rd/s/q only when extractDir differs from the temp folder. The final
// "del %0" removes the batch file itself.
TEST(BatchScript, TheBlocksForEachCase) {
    const QString run = "C:/Users/p/Desktop/Qor Launcher.exe";
    const QString game = "C:\\Games\\Qor\\";
    const QString temp = "C:\\Temp\\";
    const QString x = "C:\\Temp\\0A1B2C3D4E5F60718293A4B5C6D7E8F9\\";
    ReplaceScript plain{run,
                        game + "Qor Launcher.exe",
                        game + "Qor Launcher.exe",
                        {temp + "tmp1A2B.tmp"},
                        {game + "QorNew.exe"},
                        temp,
                        temp};
    ReplaceScript zip{run,
                      game + "Qor Launcher.exe",
                      game + "Qor Launcher.exe",
                      {x + "QorNew.exe", x + "data/ui.pak", x + "BIG.EXE"},
                      {game + "QorNew.exe", game + "data/ui.pak", game + "BIG.EXE"},
                      x,
                      temp};
    // The configuration case keeps plain's launcher paths, so its expected lines show the .dat
    // names beside them instead of the .exe ones.
    ReplaceScript config = plain;
    config.configuration = true;
    config.sources = {x + "new.dat"};
    config.destinations = {game + "launcher.dat"};
    config.extractDir = x;
    ReplaceScript exeFolder = plain;
    exeFolder.configuration = true;
    exeFolder.run = "D:\\exeGames\\launcher.exe";
    exeFolder.old = "D:\\exeGames\\launcher.exe";
    // next is the same path as old, so the launcher that is started is the one in place.
    exeFolder.next = exeFolder.old;
    exeFolder.destinations = {"D:\\exeGames\\exe.cfg"};

    const QString desk = "C:\\Users\\p\\Desktop\\";
    const QString gameW = "C:\\Games\\Qor\\";
    const QString xW = x;
    const struct {
        const char* what;
        ReplaceScript script;
        bool start;
        QStringList lines;
    } cases[] = {
        {"plain launcher", plain, true,
         del("DelMySelf", desk + "Qor Launcher.exe") +
             del("DelMyOldExe", gameW + "Qor Launcher.exe") +
             del("DeleteDest0", gameW + "QorNew.exe") +
             move("moveFile0", temp + "tmp1A2B.tmp", gameW + "QorNew.exe") +
             QStringList{"\"" + gameW + "Qor Launcher.exe\"", "del %0"}},
        {"zip launcher", zip, true,
         del("DelMySelf", desk + "Qor Launcher.exe") +
             del("DelMyOldExe", gameW + "Qor Launcher.exe") +
             // A source named ".exe" deletes the running launcher's name in its folder; ".EXE"
             // is any file.
             del("DeleteDest0", gameW + "Qor Launcher.exe") +
             del("DeleteDest1", gameW + "data\\ui.pak") + del("DeleteDest2", gameW + "BIG.EXE") +
             move("moveFile0", xW + "QorNew.exe", gameW + "QorNew.exe") +
             move("moveFile1", xW + "data\\ui.pak", gameW + "data\\ui.pak") +
             move("moveFile2", xW + "BIG.EXE", gameW + "BIG.EXE") +
             QStringList{"rd/s/q \"" + xW + "\"", "\"" + gameW + "Qor Launcher.exe\"", "del %0"}},
        {"configuration, launcher current", config, true,
         del("DelMySelf", desk + "Qor Launcher.dat") +
             del("DelMyOldExe", gameW + "Qor Launcher.dat") +
             del("DeleteDest0", gameW + "Qor Launcher.dat") +
             move("moveFile0", xW + "new.dat", gameW + "launcher.dat") +
             QStringList{"rd/s/q \"" + xW + "\"", "\"" + gameW + "Qor Launcher.exe\"", "del %0"}},
        {"configuration, launcher to be replaced", config, false,
         del("DelMySelf", desk + "Qor Launcher.dat") +
             del("DelMyOldExe", gameW + "Qor Launcher.dat") +
             del("DeleteDest0", gameW + "Qor Launcher.dat") +
             move("moveFile0", xW + "new.dat", gameW + "launcher.dat") +
             QStringList{"rd/s/q \"" + xW + "\"", "del %0"}},
        // "exe" in a folder's name stays.
        {"configuration under a folder holding exe", exeFolder, true,
         del("DelMySelf", "D:\\exeGames\\launcher.dat") +
             del("DelMyOldExe", "D:\\exeGames\\launcher.dat") +
             del("DeleteDest0", "D:\\exeGames\\dat.cfg") +
             move("moveFile0", temp + "tmp1A2B.tmp", "D:\\exeGames\\exe.cfg") +
             QStringList{"\"D:\\exeGames\\launcher.exe\"", "del %0"}},
    };
    // Each case is copied so startLauncher can be set per case without changing the shared
    // scripts. Only the start flag makes the two configuration cases differ, and only in the line
    // that quotes the launcher to start.
    for (const auto& c : cases) {
        ReplaceScript script = c.script;
        script.startLauncher = c.start;
        const QString text = batchScriptText(script);
        ASSERT_TRUE(text.endsWith("\r\n")) << c.what;
        // The final CRLF is cut before splitting; otherwise the split would end in an empty
        // element and every size would be one too many.
        const QStringList lines = text.chopped(2).split("\r\n");
        EXPECT_EQ(lines.size(), c.lines.size()) << c.what;
        // The loop is bounded by the shorter list, so a length mismatch still reports each
        // differing line without reading past either list.
        for (qsizetype i = 0; i < std::min(lines.size(), c.lines.size()); ++i)
            EXPECT_EQ(lines[i], c.lines[i]) << c.what << ", line " << i;
    }
}

TEST(ReplaceScript, RefusesPathsAScriptCannotCarry) {
    // A double quote would end the quotes each path is wrapped in, a percent sign starts batch
    // variable expansion, and a line break would split a script line.
    for (const char* bad : {"a\"b.exe", "100%.exe", "line\nbreak.exe"}) {
        ReplaceScript script{"/g/l", "/g/l", "/g/l", {"/t/x"}, {QString("/g/") + bad}, "/t", "/t"};
        EXPECT_FALSE(checkScriptPaths(script)) << bad;
    }
    // An apostrophe and non-Latin characters are accepted, so the shell script has to quote them
    // itself; the shell test below relies on this with "it's launcher".
    ReplaceScript fine{"/g/l", "/g/l", "/g/l", {"/t/x"}, {"/g/it's 青云.exe"}, "/t", "/t"};
    EXPECT_TRUE(checkScriptPaths(fine));
}

#ifndef Q_OS_WIN

// A launcher stand-in that notes each start.
QByteArray standIn(const QString& log, const char* version) {
    return QByteArray("#!/bin/sh\necho ") + version + " >> '" + log.toUtf8() + "'\n";
}

TEST(ShellScript, WaitsReplacesStartsAndRemovesItself) {
    QTemporaryDir root;
    const QString game = root.filePath("game dir/");
    const QString temp = root.filePath("tmp/");
    const QString x = temp + "X/";
    QDir().mkpath(game + "data"); // WriteReplaceScript makes the folders
    QDir().mkpath(x + "data");
    const QString log = root.filePath("started.log");
    // The space in the folder name and the apostrophe in the file name both pass through the shell
    // script's quoting.
    const QString launcher = game + "it's launcher";
    writeBytes(launcher, standIn(log, "old"));
    writeBytes(x + "launcher", standIn(log, "new"));
    // The new launcher is made executable here because the script starts it from its new place
    // after moving it.
    QFile::setPermissions(x + "launcher", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeBytes(x + "data/ui.pak", "pak");

    QProcess running; // the launcher that has to end first
    // A 1.5 s sleep stands for the running launcher; its process id is what the script waits on.
    running.start("sleep", {"1.5"});
    ASSERT_TRUE(running.waitForStarted());
    ReplaceScript script{launcher,
                         launcher,
                         launcher,
                         {x + "launcher", x + "data/ui.pak"},
                         {launcher, game + "data/ui.pak"},
                         x,
                         temp};
    const QString path = temp + "replace.sh";
    writeBytes(path, shellScriptText(script, long(running.processId()), {20, "0.1"}).toUtf8());
    std::string error;
    ASSERT_TRUE(platform::startScript(path.toStdString(), &error)) << error;

    // 700 ms in, the sleep is still running, so the old launcher must be untouched.
    QThread::msleep(700);
    EXPECT_EQ(readBytes(launcher), standIn(log, "old")) << "nothing moves while it runs";
    running.waitForFinished();
    // The script deletes itself last, so its absence marks the end of its run.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(path); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(log); }, 5000));
    EXPECT_EQ(readBytes(launcher), standIn(log, "new"));
    EXPECT_EQ(readBytes(game + "data/ui.pak"), "pak");
    EXPECT_FALSE(QFileInfo::exists(x));
    // The extra wait gives a second start time to show up in the log before it is checked.
    QThread::msleep(200);
    EXPECT_EQ(readBytes(log), "new\n") << "started once";
}

// The script cannot delete run and old, so it has to stop retrying, still do the move, and end
// within its bounds.
TEST(ShellScript, GivesUpOnAFileItCannotDelete) {
    QTemporaryDir root;
    const QString temp = root.filePath("tmp/");
    QDir().mkpath(temp);
    // A folder with a file in it cannot be deleted as a file, whoever runs the script.
    const QString stuck = root.filePath("stuck");
    QDir().mkpath(stuck);
    writeBytes(stuck + "/inside", "x");
    writeBytes(temp + "new", "new");
    ReplaceScript script{
        stuck, stuck, root.filePath("none"), {temp + "new"}, {root.filePath("moved")}, temp, temp};
    script.startLauncher = false;
    const QString path = temp + "replace.sh";
    // No process has id 0x7FFFFFF0: the wait ends at once.
    writeBytes(path, shellScriptText(script, 0x7FFFFFF0, {5, "0.1"}).toUtf8());
    QElapsedTimer elapsed;
    elapsed.start();
    std::string error;
    ASSERT_TRUE(platform::startScript(path.toStdString(), &error)) << error;
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(path); }, 10000)) << "it ended";
    // The retries with bounds {5, "0.1"} have to finish well within 5 s.
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_TRUE(QFileInfo(stuck).isDir());
    // Failing to delete one path does not stop the moves that follow.
    EXPECT_EQ(readBytes(root.filePath("moved")), "new");
}

#endif

} // namespace
