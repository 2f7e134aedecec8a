// Self-update: when the update list names a launcher or a .dat file other than the running
// ones, the new file is fetched and verified, and a replacement script started that moves it
// into the game directory once the launcher has ended.
#pragma once

#include "common/launcher_view.h"
#include "common/result.h"
#include "update/replace_script.h"

#include <QString>

namespace qor {

class IStatusLine;
class TServerInfo;

// What the update list says of the launcher or of its .dat, decided without a download.
enum class ListedReplacement {
    NotListed, // the list gives no address for it
    Current,   // the installed file's MD5 is the listed one (exactly, letter case included)
    Replace,   // the list names another file
};

class SelfUpdate {
public:
    // The decisions of UpdateDatFile and UpdateMySelf for the files at `datPath` and `exePath`;
    // a file whose MD5 cannot be computed gives the reason.
    static Result<ListedReplacement> checkDatFile(const TServerInfo& info, const QString& datPath);
    static Result<ListedReplacement> checkLauncher(const TServerInfo& info, const QString& exePath);

    // `exePath`: the running launcher (RUN); `gameDir`: the game directory.
    SelfUpdate(const TServerInfo& info, QString exePath, QString gameDir, IStatusLine& status,
               IProgressView* bars);

    // True when a configuration script was started that will also start the new launcher (the
    // launcher is current): the caller ends the application.
    bool UpdateDatFile();
    // True when a launcher script was started: the caller ends the application.
    bool UpdateMySelf();

    // How long the scripts' loops try (the launcher's flow timeouts).
    ScriptBounds bounds;
    // The last script started.
    const QString& lastScript() const { return lastScript_; }

private:
    enum class Kind { Launcher, Configuration };
    // Steps 3 to 6 of both operations; true when the script was started.
    bool replace(Kind kind, bool launcherCurrent);
    bool launcherCurrent() const;

    const TServerInfo& info_;
    QString exePath_;
    QString gameDir_;
    IStatusLine& status_;
    IProgressView* bars_;
    QString lastScript_;
};

} // namespace qor
