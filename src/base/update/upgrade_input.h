// What the update window reads from the rest of the launcher. The application layer fills it
// when the window opens; the worker thread reads only this copy.
#pragma once

#include "common/result.h"

#include <QString>

#include <functional>

namespace qor {

class TServerInfo;

struct UpgradeInput {
    QString gameDir;        // the game directory, ending with a separator
    bool cocosMode = false; // the client to start is the Cocos client

    // From the update list and the edition information.
    QString FirstVer;    // full client package version
    QString FirstZip;    // full client package address (the edition's resUrl_pc)
    QString FPathUrl;    // client patch address
    QString FPathUrlVer; // client patch version
    // From the client version check (Cocos client mode).
    QString cocosVersion;    // the Cocos client version
    QString cocosPackageUrl; // the Cocos client package address

    // Rewrites an existing "env.json" of the game directory with the update window's short
    // object (appid, promoteid, oper_mode 1). Runs on the worker thread; unset: left alone.
    std::function<Status(const QString& envFile)> writeShortEnv;

    // The list and edition values of the server information.
    static UpgradeInput fromServerInfo(const TServerInfo& info);
};

} // namespace qor
