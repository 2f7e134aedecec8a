/*
 * Builds the self-update replacement scripts as text and starts them. pathsOf gathers the files
 * the delete blocks aim at, and batchScriptText and shellScriptText then emit the same blocks in
 * the same order: delete the running launcher, delete its old copy, delete each destination's
 * target, move each source, remove the extraction folder, start the next launcher if asked, and
 * delete the script. writeAndStart checks the paths, creates the destination folders, writes the
 * native script under a new GUID name in tempDir and starts it. Both public entry points set the
 * configuration and startLauncher flags and then take that shared path.
 */
#include "update/replace_script.h"

#include "codec/ansi_text.h"
#include "script.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cmath>

namespace qor {

namespace {

#ifdef Q_OS_WIN
// Chosen at compile time; it decides which text writeAndStart builds and whether the file ends in
// .bat or .sh.
constexpr bool kBatch = true;
#else
constexpr bool kBatch = false;
#endif

// Index where the file name begins, or 0 when there is no separator. Windows rules also count a
// backslash: in "C:\g/sub\a.exe" the '/' gives 5 and the '\' gives 9, and the later one, 9, wins.
qsizetype nameStart(const QString& path, dat::PathRules rules) {
    qsizetype start = path.lastIndexOf(u'/') + 1;
    if (rules == dat::PathRules::Windows)
        start = std::max(start, path.lastIndexOf(u'\\') + 1);
    return start;
}

// "exe" becomes "dat" in the file name only; a name without "exe" stays.
QString exeToDatInName(const QString& path, dat::PathRules rules) {
    // Every "exe" in the name is replaced, and case-sensitively: "exe_x.exe" becomes "dat_x.dat",
    // "Game.EXE" stays, and a folder named "exe" is never touched.
    const qsizetype start = nameStart(path, rules);
    return path.left(start) +
           path.mid(start).replace(QLatin1StringView("exe"), QLatin1StringView("dat"));
}

// A trailing backslash is kept as it is, and an empty string becomes "/".
QString withSlash(QString dir) {
    if (!dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += u'/';
    return dir;
}

// Quotes are not escaped here; checkScriptPaths has already refused any path that contains one.
QString batchPath(QString path) {
    return u'"' + path.replace(u'/', u'\\') + u'"';
}

// Each embedded quote closes the string, is escaped and reopens it, so "it's" becomes 'it'\''s'.
QString shellPath(QString path) {
    return u'\'' + path.replace(QLatin1StringView("'"), QLatin1StringView("'\\''")) + u'\'';
}

// targets[i] belongs to destinations[i]. In the configuration script run and old already point at
// their companion paths.
struct Paths {
    QString run;
    QString old;
    QStringList targets;
};

Paths pathsOf(const ReplaceScript& script, dat::PathRules rules) {
    Paths paths{script.run, script.old, {}};
    if (script.configuration) {
        paths.run = dat::companionPath(script.run, rules);
        paths.old = dat::companionPath(script.old, rules);
    }
    for (qsizetype i = 0; i < script.destinations.size(); ++i)
        paths.targets.append(deleteTarget(script, i, rules));
    return paths;
}

// Both folders are compared with a trailing separator and forward slashes, so "C:\Temp" and
// "C:/Temp/" count as the same folder and the folder is kept. Differences in case still count as
// different folders.
bool removesExtractDir(const ReplaceScript& script) {
    QString extract = withSlash(script.extractDir);
    QString temp = withSlash(script.tempDir);
    return extract.replace(u'\\', u'/') != temp.replace(u'\\', u'/');
}

} // namespace

// value(i) yields an empty source when there are fewer sources than destinations, and that counts
// as not the launcher's own. For run "D:/t/L.exe", destination "G:/g/New.exe" and source
// "x/New.exe", the target is "G:/g/L.exe".
QString deleteTarget(const ReplaceScript& script, qsizetype i, dat::PathRules rules) {
    const QString& destination = script.destinations.at(i);
    const QString& source = script.sources.value(i);
    const QString own = script.configuration ? QStringLiteral(".dat") : QStringLiteral(".exe");
    const QString sourceName = source.mid(nameStart(source, rules));
    const qsizetype dot = sourceName.lastIndexOf(u'.');
    // Only the last extension counts, and it must match exactly: "a.tar.exe" is own, "a.EXE" is
    // not.
    const bool isOwn = dot >= 0 && sourceName.mid(dot) == own;
    if (!isOwn)
        return script.configuration ? exeToDatInName(destination, rules) : destination;
    const QString target = destination.left(nameStart(destination, rules)) +
                           script.run.mid(nameStart(script.run, rules));
    return script.configuration ? dat::companionPath(target, rules) : target;
}

// Checks run, old, next, extractDir and every source and destination, but not tempDir. Any control
// character below a space is refused, including tabs and line breaks. The count mismatch is only
// reported for paths that pass the character test.
Status checkScriptPaths(const ReplaceScript& script) {
    QStringList all = script.sources + script.destinations;
    all << script.run << script.old << script.next << script.extractDir;
    for (const QString& path : all)
        for (QChar c : path)
            if (c == u'"' || c == u'%' || c < u' ')
                return fail(QStringLiteral("the path %1 cannot go into a script").arg(path));
    if (script.sources.size() != script.destinations.size())
        return fail(QStringLiteral("the script has %1 sources for %2 destinations")
                        .arg(script.sources.size())
                        .arg(script.destinations.size()));
    return {};
}

QString batchScriptText(const ReplaceScript& script, const ScriptBounds& bounds) {
    const Paths paths = pathsOf(script, dat::PathRules::Windows);
    // ping -n N waits about N-1 seconds. A delay of "0.5" gives 2 pings, about one second; "3"
    // gives 4 pings.
    const int pings = std::max(1, int(std::ceil(bounds.delaySeconds.toDouble()))) + 1;
    QStringList lines;
    // Label, action, and the test that repeats the action while `path` is still there.
    const auto loop = [&](const QString& label, const QString& action, const QString& path) {
        // The action runs once, then is repeated while the path exists, up to `tries` more times.
        // After that the script goes on to the next block either way.
        lines << QStringLiteral("set n=0") << u':' + label << action
              << QStringLiteral("if exist ") + batchPath(path) + QStringLiteral(" if %n% lss ") +
                     QString::number(bounds.tries) +
                     QStringLiteral(" (set /a n+=1 >nul & ping -n ") + QString::number(pings) +
                     QStringLiteral(" 127.0.0.1 >nul & goto ") + label + u')';
    };
    loop(QStringLiteral("DelMySelf"), QStringLiteral("del ") + batchPath(paths.run), paths.run);
    loop(QStringLiteral("DelMyOldExe"), QStringLiteral("del ") + batchPath(paths.old), paths.old);
    for (qsizetype i = 0; i < paths.targets.size(); ++i)
        loop(QStringLiteral("DeleteDest%1").arg(i),
             QStringLiteral("del ") + batchPath(paths.targets[i]), paths.targets[i]);
    // A failing move leaves the source in place, so the test watches the source, not the
    // destination.
    for (qsizetype i = 0; i < script.sources.size(); ++i)
        loop(QStringLiteral("moveFile%1").arg(i),
             QStringLiteral("move ") + batchPath(script.sources[i]) + u' ' +
                 batchPath(script.destinations[i]),
             script.sources[i]);
    if (removesExtractDir(script))
        lines << QStringLiteral("rd/s/q ") + batchPath(script.extractDir);
    if (script.startLauncher)
        lines << batchPath(script.next);
    // %0 is the script's own path as it was started.
    lines << QStringLiteral("del %0");
    // The last line gets its CR LF as well.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The first loop polls while kill -0 finds the process, at most `tries` times, and then goes on
// even if the process is still alive. delaySeconds reaches sleep as text. retry stops when the
// path is gone, and a dangling link still counts as present.
QString shellScriptText(const ReplaceScript& script, long pid, const ScriptBounds& bounds) {
    const Paths paths = pathsOf(script, dat::PathRules::Posix);
    const QString tries = QString::number(bounds.tries);
    QStringList lines{
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("# Replaces the launcher's files once it has ended, then removes itself."),
        QStringLiteral("pid=%1").arg(pid),
        QStringLiteral("n=0"),
        QStringLiteral("while kill -0 \"$pid\" 2>/dev/null && [ \"$n\" -lt %1 ]; do "
                       "n=$((n + 1)); sleep %2; done")
            .arg(tries, bounds.delaySeconds),
        QStringLiteral("# PATH COMMAND...: runs the command until PATH is gone, %1 times at most.")
            .arg(tries),
        QStringLiteral("retry() {"),
        QStringLiteral("  p=$1; shift; n=0"),
        QStringLiteral("  while :; do"),
        QStringLiteral("    \"$@\" 2>/dev/null"),
        QStringLiteral("    { [ -e \"$p\" ] || [ -L \"$p\" ]; } || return 0"),
        QStringLiteral("    [ \"$n\" -ge %1 ] && return 1").arg(tries),
        QStringLiteral("    n=$((n + 1)); sleep %1").arg(bounds.delaySeconds),
        QStringLiteral("  done"),
        QStringLiteral("}"),
    };
    // Unlike the batch version, the label only appears as a comment; the script has no jumps.
    const auto loop = [&lines](const QString& label, const QString& path, const QString& action) {
        lines << QStringLiteral("# ") + label
              << QStringLiteral("retry ") + shellPath(path) + u' ' + action;
    };
    // "--" stops a path that begins with '-' from being read as an option, and -f keeps a missing
    // file quiet.
    const auto remove = [](const QString& path) {
        return QStringLiteral("rm -f -- ") + shellPath(path);
    };
    loop(QStringLiteral("DelMySelf"), paths.run, remove(paths.run));
    loop(QStringLiteral("DelMyOldExe"), paths.old, remove(paths.old));
    for (qsizetype i = 0; i < paths.targets.size(); ++i)
        loop(QStringLiteral("DeleteDest%1").arg(i), paths.targets[i], remove(paths.targets[i]));
    for (qsizetype i = 0; i < script.sources.size(); ++i)
        loop(QStringLiteral("moveFile%1").arg(i), script.sources[i],
             QStringLiteral("mv -f -- ") + shellPath(script.sources[i]) + u' ' +
                 shellPath(script.destinations[i]));
    if (removesExtractDir(script))
        lines << QStringLiteral("rm -rf -- ") + shellPath(script.extractDir);
    // Started in the background with its output dropped, so the script does not wait for it and
    // can go on to remove itself.
    if (script.startLauncher)
        lines << shellPath(script.next) + QStringLiteral(" </dev/null >/dev/null 2>&1 &");
    lines << QStringLiteral("rm -f -- \"$0\"");
    return lines.join(u'\n') + u'\n';
}

namespace {

// The paths are checked before anything on disk changes. NewOnly makes the open fail if a file
// with the GUID name already exists. The batch text goes through toAnsi and the shell text is
// written as UTF-8. A short write or a failed flush is reported with the file's error. A script
// that fails to start is removed before the error is returned.
Result<QString> writeAndStart(const ReplaceScript& script, const ScriptBounds& bounds) {
    if (const Status safe = checkScriptPaths(script); !safe)
        return fail(safe.error());
    // A package may bring folders the game directory lacks; a move does not create them.
    for (const QString& destination : script.destinations)
        QDir().mkpath(QFileInfo(destination).path());
    const QString name = QUuid::createUuid().toString(QUuid::Id128).toUpper() +
                         (kBatch ? QStringLiteral(".bat") : QStringLiteral(".sh"));
    const QString path = withSlash(script.tempDir) + name;
    const QByteArray bytes =
        kBatch ? toAnsi(batchScriptText(script, bounds))
               : shellScriptText(script, platform::currentProcessId(), bounds).toUtf8();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(bytes) != bytes.size() || !file.flush())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    file.close();
    std::string error;
    if (!platform::startScript(QDir::toNativeSeparators(path).toStdString(), &error)) {
        QFile::remove(path);
        return fail(QStringLiteral("cannot start %1: %2").arg(path, QString::fromStdString(error)));
    }
    return path;
}

} // namespace

// Works on a copy and overrides whatever the caller set: the launcher script never aims at the
// .dat files and always starts the next launcher.
Result<QString> WriteReplaceScript(const ReplaceScript& script, const ScriptBounds& bounds) {
    ReplaceScript launcher = script;
    launcher.configuration = false;
    launcher.startLauncher = true;
    return writeAndStart(launcher, bounds);
}

// Keeps the caller's startLauncher value.
Result<QString> WriteDatReplaceScript(ReplaceScript script, const ScriptBounds& bounds) {
    script.configuration = true;
    return writeAndStart(script, bounds);
}

} // namespace qor
