// The server directory as the application object runs it: the retrieval, the browser and the
// probe over the process's state, with the game-server socket, the host lookups and the window
// thread's HTTP access they share. Made once the main window exists, since the browser and the
// probe work on its controls.
#pragma once

#include "directory/launcher_values.h"
#include "directory/retrieval_host.h"
#include "directory/server_browser_view.h"

#include <functional>
#include <memory>

class QTimer;

namespace qor {

class IStatusLine;
class LauncherState;
class ServerBrowser;
class ServerProbe;
class ServerRetrieval;
class TServerInfo;

// What the application object answers for the directory: whether the start-up tick is still at
// its checks, and the settings steps a server list runs.
struct DirectoryHooks {
    std::function<bool()> FAtCheckVer;
    std::function<void(const QString& text)> ApplyServerDefaults;
    std::function<void()> LoadSettings;
};

class ClientDirectory final : public ILauncherValues, public IRetrievalHost {
public:
    // `connectNodeTimer` is the application object's, whose timeout runs ConnectNodeTimer.
    ClientDirectory(LauncherState& state, TServerInfo& info, IStatusLine& status,
                    DirectoryWindow window, QTimer& connectNodeTimer, DirectoryHooks hooks);
    ~ClientDirectory();
    ClientDirectory(const ClientDirectory&) = delete;
    ClientDirectory& operator=(const ClientDirectory&) = delete;

    ServerRetrieval& retrieval() { return *retrieval_; }
    ServerBrowser& browser() { return *browser_; }
    ServerProbe& probe() { return *probe_; }

    // ILauncherValues over the process's state.
    qint32 selectedServerId() const override;
    void setServerIds(qint32 serverId, qint32 mainServerId) override;
    QString g_sResolution() const override;
    bool FAtCheckVer() const override;
    bool filesReady() const override;

    // IRetrievalHost: the launcher's loads into its state.
    ExecutableStructure ReadExeInfo() override;
    void loadEdition(TServerInfo& info, const QString& text) override;
    void ApplyServerDefaults(const QString& text) override;
    void LoadSettings() override;

private:
    struct Parts;
    LauncherState& state_;
    TServerInfo& info_;
    DirectoryHooks hooks_;
    std::unique_ptr<Parts> parts_;
    ServerProbe* probe_ = nullptr;
    ServerBrowser* browser_ = nullptr;
    ServerRetrieval* retrieval_ = nullptr;
};

} // namespace qor
