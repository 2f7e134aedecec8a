// Self-update: when the update list names a launcher or a .dat file other than the running
// ones, the new file is fetched and verified, and a replacement script started that moves it
// into the game directory once the launcher has ended.
#pragma once

#include "common/launcher_view.h"
#include "update/replace_script.h"

#include <QString>

namespace qor {

class IStatusLine;
class TServerInfo;

class SelfUpdate {
public:
    // `exePath`: the running launcher (RUN); `gameDir`: the game directory.
    SelfUpdate(const TServerInfo& info, QString exePath, QString gameDir, IStatusLine& status,
               IProgressView* bars);

    // True when a configuration script was started that will also start the new launcher (the
    // launcher is current): the caller ends the application.
    bool UpdateDatFile();
    // True when a launcher script was started: the caller ends the application.
    bool UpdateMySelf();

    // Tests shorten the scripts' loops.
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
