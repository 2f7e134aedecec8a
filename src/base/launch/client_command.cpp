/*
 * Turns a game directory and client kind into what is needed to start the client: the executable
 * path, working folder, argument list and one command line. It also maps the player's download
 * level to the resource task count passed as -res_task, and takes launcher.ini from the launcher's
 * own folder before the game directory.
 */
#include "launch/client_command.h"

#include <QDir>
#include <QFileInfo>

namespace qor {

// Level 2 and any value outside 0..3 fall to the default, so resTaskCount(2) and resTaskCount(7)
// both give 8.
qint32 resTaskCount(qint32 downloadLevel) {
    switch (downloadLevel) {
    case 0:
        return 32;
    case 1:
        return 16;
    case 3:
        return 4;
    default:
        return 8;
    }
}

ClientCommand clientCommand(const QString& gameDir, bool cocosClient, qint32 taskCount) {
    ClientCommand command;
    const QString folder = cocosClient ? QStringLiteral("QorCoCos") : QStringLiteral("QorVelto");
    const QString exe =
        cocosClient ? QStringLiteral("CocosPc_release.exe") : QStringLiteral("GameClient.exe");
    command.relativeExe = QDir::toNativeSeparators(folder + u'/' + exe);
    // Joined with no separator, so gameDir must already end with one: "C:/G/" with the non-cocos
    // kind gives "C:\G\QorVelto\GameClient.exe" on Windows.
    command.executable = QDir::toNativeSeparators(gameDir) + command.relativeExe;
    // The folder's own spelling, so that file systems that tell letter case apart find it.
    command.workingDir = QDir::toNativeSeparators(gameDir + folder + u'/');
    command.arguments = cocosClient
                            ? QStringList{QStringLiteral("Qor"), QStringLiteral("-lcdir")}
                            : QStringList{QStringLiteral("-loader"), QStringLiteral("-res_task"),
                                          QString::number(taskCount)};
    command.commandLine = command.executable + u' ' + command.arguments.join(u' ');
    return command;
}

QString GetLauncherIniPath(const QString& launcherDir, const QString& gameDir) {
    const QString relative = QStringLiteral("QorVelto/ini/launcher.ini");
    const QString own = launcherDir + relative;
    return QFileInfo::exists(own) ? own : gameDir + relative;
}

} // namespace qor
