// After a package is unpacked: the game executable it brought, recognised by its version
// information ("game Module"), takes the client's name "QorVelto/GameClient.exe".
#pragma once

#include <QString>

namespace qor {

// Every plain file directly in `dir` (a folder ending with a separator) whose extension is
// ".exe" in any letter case and whose FileDescription is exactly "game Module" is renamed to
// `dir` + "QorVelto/GameClient.exe"; the launcher ("游戏登陆器") is never touched. A rename that
// fails, for instance because the target exists, leaves the file as it is.
void ModifyExeFileName(const QString& dir);

// The client executable relative to the game directory: "QorCoCos/CocosPc_release.exe" or
// "QorVelto/GameClient.exe".
QString clientExeName(bool cocosClient);

} // namespace qor
