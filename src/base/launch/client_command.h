// How a game client is started: its executable, working folder and command line by client kind,
// the resource task count handed to it, and where its launcher.ini lives.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

struct ClientCommand {
    QString relativeExe; // relative to the game directory, native separators (for messages)
    QString executable;  // the full path of the executable
    QString workingDir;  // the client's folder
    QStringList arguments;
    // The command line the client sees: the executable, unquoted even with blanks, then the
    // arguments.
    QString commandLine;
};

// The download level (0..3) as the client's resource task count: 32, 16, 8, 4; 8 otherwise.
qint32 resTaskCount(qint32 downloadLevel);

// The Velto client: "QorVelto/GameClient.exe -loader -res_task N" in "QorVelto"; the Cocos
// client: "QorCoCos/CocosPc_release.exe Qor -lcdir" in "QorCoCos". `gameDir` ends with a
// separator.
ClientCommand clientCommand(const QString& gameDir, bool cocosClient, qint32 taskCount);

// The Velto client's launcher.ini: in the launcher's own folder when it holds one
// ("QorVelto/ini/launcher.ini"), else in the game directory. Both folders end with a separator.
QString GetLauncherIniPath(const QString& launcherDir, const QString& gameDir);

} // namespace qor
