// What the update window reads from the rest of the launcher. The application layer fills it
// when the window opens; the worker thread reads only this copy.
#pragma once

#include <QString>

namespace qor {

class ExecutableStructure;
class TServerInfo;
struct UpdateAddresses;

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

    // An "env.json" in the game directory is rewritten with the update window's shorter
    // object: the record's appid and Promoter, under the extension block's env_key.
    qint32 appid = 0;
    qint32 promoter = 0;
    QString envKey;

    // The list and edition values of the server information, and the Cocos client package
    // address the client version check keeps.
    static UpgradeInput fromModel(const TServerInfo& info, const UpdateAddresses& addresses);
    // fromModel, with the game directory, the client kind, the record's appid and Promoter and
    // the extension block's env_key.
    static UpgradeInput forGame(const TServerInfo& info, const UpdateAddresses& addresses,
                                const ExecutableStructure& record, const QString& gameDir,
                                bool cocosMode, const QString& envKey);
};

} // namespace qor
