// The server directory's probe and browser over given server controls, as the launcher wires
// them, with a fake main window, a status line that shows nothing and fixed launcher values:
// what the browser benchmarks and the probe's fuzz target drive.
#pragma once

#include "fake_window.h"

#include "account/qor_game_sdk.h"
#include "common/status_line.h"
#include "datfile/extension_block.h"
#include "directory/directory_state.h"
#include "directory/host_resolver.h"
#include "directory/launcher_values.h"
#include "directory/server_browser.h"
#include "directory/server_probe.h"
#include "model/t_server_info.h"
#include "model/whitelist.h"

#include <QTcpSocket>

#include <memory>

namespace qor::test {

class SilentStatus final : public IStatusLine {
public:
    void Print(TMessageType, const QString&) override {}
};

// The settings file's server and resolution; the start-up checks done, no files pending.
class FixedValues final : public ILauncherValues {
public:
    qint32 selectedServerId() const override { return serverId; }
    void setServerIds(qint32, qint32) override {}
    QString g_sResolution() const override { return resolution; }
    bool FAtCheckVer() const override { return false; }
    bool filesReady() const override { return true; }

    qint32 serverId = 0;
    QString resolution;
};

struct BrowserRig {
    explicit BrowserRig(IServerBrowserView& servers)
        : parts{servers, window, window, window, window, window} {}

    LauncherExtension extension = LauncherExtension::defaults();
    DirectoryState state;
    TServerInfo info;
    Whitelist whitelist;
    std::unique_ptr<TQorGameSdk> accountClient;
    SilentStatus status;
    FakeLauncherView window;
    DirectoryWindow parts;
    FixedValues values;
    SystemHostResolver resolver;
    QTcpSocket socket; // never connected by the browser alone
    ServerProbe probe{{state, info, whitelist, accountClient},
                      {status, parts, values, resolver},
                      socket,
                      extension};
    ServerBrowser browser{state, info, parts, values, probe};
};

} // namespace qor::test
