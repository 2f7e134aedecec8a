// Where the game client is: the game directory (found at start-up and recorded per user under
// the registry value Path<appid>), the launcher copies kept beside it, and the client executable
// restored from a copy found in the game directory.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qor {

// The game directory with a trailing "/": the folder that holds "QorVelto" and "QorCoCos".
// Empty until the start-up tick has located it.
struct GameLocation {
    QString gameDir;
};

// What the launcher knows of itself for placing its copies.
struct LauncherFiles {
    QString exePath;  // the running executable
    QString datPath;  // the .dat it runs on
    QString sAppName; // the record's name of the copies: AppName.exe and its .dat
    qint32 appid = 0;
};

// The launcher's own FileDescription; a file of the launcher's name with another one is
// always replaced.
inline constexpr QStringView kLauncherDescription = u"游戏登陆器";
// Where the game directory is recorded: the value Path<appid> under this key.
inline constexpr QStringView kGameDirKey = u"\\SOFTWARE\\VeltoClient\\ExePath";

// The markers of a client directory: "QorVelto", "QorVelto/ui" and
// "QorVelto/libcrypto-1_1.dll", or for the Cocos client "QorCoCos", "QorCoCos/dev" and
// "QorCoCos/libcrypto-1_1.dll". `dir` ends with a separator.
bool IsGameClientDir(const QString& dir, bool cocosClient);
// "Qor Velto" or "Qor velto engine", exactly.
bool isEngineClientDescription(const QString& description);
// The client executable: "QorCoCos/CocosPc_release.exe" or "QorVelto/GameClient.exe" in the
// game directory.
QString clientExecutable(const QString& gameDir, bool cocosClient);

// The files matching `pattern` ("folder/*.exe": the wildcards in the name only, matched
// without regard to case), full names in name order; directories are left out, and a folder
// that does not exist gives none.
QStringList ListFiles(const QString& pattern);

// The recorded game directory, trimmed, with "/" separators and a trailing "/"; empty when
// none is recorded.
QString readGameDirValue(qint32 appid);
// Records the game directory (native separators); false when it could not be written.
bool writeGameDirValue(qint32 appid, const QString& gameDir);

struct LocatedGameDir {
    QString gameDir;     // with a trailing "/"
    bool inside = false; // the launcher runs from inside a client directory
};

// The launcher's directory when it is a client directory; otherwise the recorded one, and when
// that does not exist the folder "VeltoClient<appid>" beside the launcher, created and recorded.
LocatedGameDir locateGameDir(const LauncherFiles& launcher, bool cocosClient);

// The launcher copies: from outside the game directory, AppName.exe and its .dat are put into
// it when missing, of another description or older than the running launcher; running from
// the game directory, they are put one folder up when no AppName.exe is there. A .dat copy is
// named by the launcher's companion rule ("exe" becomes "dat" in the file name only). A copy
// that fails is logged and skipped; a file is replaced only by a complete copy.
void placeLauncherCopies(const LauncherFiles& launcher, const LocatedGameDir& located);

// A missing client executable, or one whose description is not the engine client's, is
// replaced by the first "*.exe" of the game directory (in name order) with the engine client's
// description. Returns the file copied, or nothing when nothing needed or could be copied.
std::optional<QString> restoreClientExecutable(const QString& gameDir, bool cocosClient);

} // namespace qor
