/*
 * Builds the server directory's probe, browser and retrieval in one heap block, together with the
 * socket, host resolver and HTTP access they share. It also answers their launcher-value and
 * retrieval-host questions from the shared LauncherState. The probe is given this object and the
 * resolver, the browser takes the probe, and the retrieval takes the browser, so Parts' member
 * order is their construction order. Settings and server-list loads go to the hooks when set, and
 * to the default loaders otherwise.
 */
#include "app/client_directory.h"

#include "app/exe_info.h"
#include "app/launcher_state.h"
#include "app/log.h"
#include "app/model_loading.h"
#include "directory/host_resolver.h"
#include "directory/server_browser.h"
#include "directory/server_probe.h"
#include "directory/server_retrieval.h"
#include "model/t_server_info.h"
#include "net/http_access.h"

#include <QTcpSocket>
#include <QTimer>

namespace qor {

// Declared in the order they must be built: each flow takes the ones above it.
struct ClientDirectory::Parts {
    // Members are built in declaration order, so socket, resolver and http already exist when
    // probe, browser and retrieval receive references to them.
    Parts(ClientDirectory& owner, IStatusLine& status, DirectoryWindow window,
          QTimer& connectNodeTimer)
        : probe({owner.state_.directory, owner.info_, owner.state_.whitelist,
                 owner.state_.accountClient},
                {status, window, owner, resolver}, socket, owner.state_.config.extension,
                owner.state_.timeouts.probeConnect),
          browser(owner.state_.directory, owner.info_, window, owner, probe),
          retrieval({owner.state_.directory, owner.info_, owner.state_.exeInfo,
                     owner.state_.accountClient, owner.state_.config.extension},
                    {status, owner, browser}, http, connectNodeTimer, owner.state_.timeouts) {}

    QTcpSocket socket;
    SystemHostResolver resolver;
    HttpAccess http;
    ServerProbe probe;
    ServerBrowser browser;
    ServerRetrieval retrieval;
};

// parts_ is created before the three pointers are taken from it. This works only because the
// header declares parts_ ahead of probe_, browser_ and retrieval_.
ClientDirectory::ClientDirectory(LauncherState& state, TServerInfo& info, IStatusLine& status,
                                 DirectoryWindow window, QTimer& connectNodeTimer,
                                 DirectoryHooks hooks)
    : state_(state), info_(info), hooks_(std::move(hooks)),
      parts_(std::make_unique<Parts>(*this, status, window, connectNodeTimer)),
      probe_(&parts_->probe), browser_(&parts_->browser), retrieval_(&parts_->retrieval) {}

// Calls the probe's Close while every part still exists. parts_ then destroys them in reverse
// order: retrieval, browser, probe, http, resolver, socket.
ClientDirectory::~ClientDirectory() {
    parts_->probe.Close();
}

qint32 ClientDirectory::selectedServerId() const {
    return state_.selectedServerId;
}

void ClientDirectory::setServerIds(qint32 serverId, qint32 mainServerId) {
    state_.selectedServerId = serverId;
    state_.mainServerId = mainServerId;
}

QString ClientDirectory::g_sResolution() const {
    return state_.settings.g_sResolution;
}

// Returns false when no hook is set, and otherwise the hook's answer.
bool ClientDirectory::FAtCheckVer() const {
    return hooks_.FAtCheckVer && hooks_.FAtCheckVer();
}

bool ClientDirectory::filesReady() const {
    return state_.filesReady;
}

// Returns a fresh read of the record. On a failed read the record stays cleared and termination
// has been requested.
ExecutableStructure ClientDirectory::ReadExeInfo() {
    ExecutableStructure record;
    qor::ReadExeInfo(state_, record);
    return record;
}

void ClientDirectory::loadEdition(TServerInfo& info, const QString& text) {
    qor::loadEdition(state_, info, text);
}

// A set hook replaces the default entirely. The default parses the list into info_ with the
// account client, whose pointer may be null, and then shows the list in the browser.
void ClientDirectory::ApplyServerDefaults(const QString& text) {
    if (hooks_.ApplyServerDefaults) {
        hooks_.ApplyServerDefaults(text);
        return;
    }
    qor::loadServerList(state_, info_, text, state_.accountClient.get());
    browser_->ShowServerList();
}

// Does nothing without a hook.
void ClientDirectory::LoadSettings() {
    if (hooks_.LoadSettings)
        hooks_.LoadSettings();
}

} // namespace qor
