// The values the server directory reads or sets that other parts of the launcher own. The
// application layer implements it over the process's state; tests and qorpack fake it.
#pragma once

#include <QString>

namespace qor {

class ILauncherValues {
public:
    // The selected server id: the settings file's default server, set by every probe.
    virtual qint32 selectedServerId() const = 0;
    // The selected server id and the main server id together (the probe).
    virtual void setServerIds(qint32 serverId, qint32 mainServerId) = 0;
    // The resolution text of the game settings; empty when none is selected.
    virtual QString g_sResolution() const = 0;
    // The start-up tick has not finished its checks (the application object's FAtCheckVer).
    virtual bool FAtCheckVer() const = 0;
    // No system or background update files are pending.
    virtual bool filesReady() const = 0;

protected:
    ~ILauncherValues() = default;
};

} // namespace qor
