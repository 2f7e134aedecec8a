/*
 * Runs the launcher's server directory, meaning its retrieval, probe and browser objects, inside
 * one Rig that has no window. Its views report no controls, its launcher values are those of a
 * fresh start, and its retrieval host loads documents straight into the Rig's own model. retrieve
 * and probe drive the asynchronous directory code to completion by running a local QEventLoop
 * until a callback, a recorded status text or a timer quits it. Status lines are kept rather than
 * shown, and probe watches them to learn when a connection has ended.
 */
#include "headless_directory.h"

#include "account/qor_game_sdk.h"
#include "app/model_loading.h"
#include "common/status_line.h"
#include "common/texts.h"
#include "datfile/extension_block.h"
#include "directory/directory_state.h"
#include "directory/host_resolver.h"
#include "directory/launcher_values.h"
#include "directory/retrieval_host.h"
#include "directory/server_browser.h"
#include "directory/server_browser_view.h"
#include "directory/server_probe.h"
#include "directory/server_retrieval.h"
#include "model/t_server_info.h"
#include "model/whitelist.h"
#include "net/http_access.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace qor::pack {

namespace {

// Keeps each printed message and its type in two parallel lists, so index i of lines and of types
// describe the same print. printed is called only after both lists hold the line, so a handler
// that quits a loop leaves the line already recorded.
class RecordedStatus final : public IStatusLine {
public:
    void Print(TMessageType type, const QString& message) override {
        lines << message;
        types << type;
        if (printed)
            printed(message);
    }
    QStringList lines;
    QList<TMessageType> types;
    std::function<void(const QString&)> printed;
};

// A launcher whose window holds none of the controls the directory uses.
class NoWindow final : public IServerBrowserView,
                       public ILoginButtons,
                       public IAccountView,
                       public ISettingsBoxes,
                       public IClientSwitchView,
                       public IWebPagesView {
public:
    // Every has…() answers false, every getter answers empty and every setter does nothing, so the
    // directory code finds no control to read or update.
    QList<ServerControl> ServerControls() override { return {}; }
    TuCollectionItem* DataOf(const ITreeNode*) const override { return nullptr; }
    void setLoginButtonsEnabled(bool) override {}
    bool hasAccountEdit() const override { return false; }
    QString accountEditText() const override { return {}; }
    void setAccountEditText(const QString&) override {}
    void setAccountEditHelpText(const QString&) override {}
    bool hasPasswordEdit() const override { return false; }
    QString passwordText() const override { return {}; }
    void setPasswordText(const QString&) override {}
    bool hasAccountCombobox() const override { return false; }
    QString accountComboboxText() const override { return {}; }
    void setAccountComboboxText(const QString&, TextLook) override {}
    void setAccountComboboxLook(TextLook) override {}
    QStringList accountComboboxTexts() const override { return {}; }
    void setAccountItems(const QStringList&) override {}
    bool hasRememberBox() const override { return false; }
    bool rememberBoxChecked() const override { return false; }
    void setRememberBoxChecked(bool) override {}
    QList<bool> rememberBoxStates() const override { return {}; }
    bool hasResolutionCombobox() const override { return false; }
    void setResolutionItems(const QStringList&, int) override {}
    bool selectResolutionText(const QString&) override { return false; }
    void toggleResolutionList() override {}
    bool hasDownloadLevelCombobox() const override { return false; }
    void setDownloadLevelItems(const QStringList&, int) override {}
    bool hasClientSwitch() const override { return false; }
    bool clientSwitchOn() const override { return false; }
    void setClientSwitchVisible(bool) override {}
    void setClientSwitchOn(bool) override {}
    bool hasWebBrowser() const override { return false; }
    void navigateWebBrowser(const QString&) override {}
    void showBrowserPages() override {}
    QStringList urlButtonAddresses() const override { return {}; }
    void setUrlButtonEnabled(int, bool) override {}

    // Each of the six parts is this same object, taken through the interface that part needs.
    DirectoryWindow parts() { return {*this, *this, *this, *this, *this, *this}; }
};

// Right after start-up: no remembered server, the checks done, no files pending.
class FreshValues final : public ILauncherValues {
public:
    // Returns whatever setServerIds last stored, which is 0 until the first call.
    qint32 selectedServerId() const override { return serverId; }
    // Only the first id is kept; the second argument is dropped.
    void setServerIds(qint32 id, qint32) override { serverId = id; }
    QString g_sResolution() const override { return {}; }
    bool FAtCheckVer() const override { return false; }
    bool filesReady() const override { return true; }
    qint32 serverId = 0;
};

// The loads as the launcher's application layer runs them, without a settings file.
class Loads final : public IRetrievalHost {
public:
    // Only references are held, so the Rig members named here must outlive this object. In Rig
    // they are all declared before loads.
    Loads(const ExecutableStructure& record, TServerInfo& info, Whitelist& whitelist,
          std::unique_ptr<TQorGameSdk>& accountClient)
        : record_(record), info_(info), whitelist_(whitelist), accountClient_(accountClient) {}
    ExecutableStructure ReadExeInfo() override { return record_; }
    // Loads into the TServerInfo it is handed, not into info_.
    void loadEdition(TServerInfo& info, const QString& text) override {
        info.LoadModInfoFromJSONString(text);
    }
    void ApplyServerDefaults(const QString& text) override {
        // accountClient_ refers to the holder itself, so .get() here sees a client that the
        // edition retrieval created after construction.
        loadServerList(info_, whitelist_, text, accountClient_.get());
    }
    // No settings file is read, so nothing is loaded here.
    void LoadSettings() override {}

private:
    const ExecutableStructure& record_;
    TServerInfo& info_;
    Whitelist& whitelist_;
    std::unique_ptr<TQorGameSdk>& accountClient_;
};

} // namespace

struct HeadlessDirectory::Rig {
    // Members are initialised in declaration order, not in the order written here. extension must
    // come before info, which takes its resourceIp, and state, info, window, values, resolver and
    // the other members must come before probe, browser and retrieval, which take references to
    // them. record and copy both start as the .dat's record, but only copy is handed to retrieval.
    // When the .dat carries no extension, the defaults are used.
    explicit Rig(const DatFileInfo& dat)
        : record(dat.record), copy(dat.record),
          extension(dat.extension ? LauncherExtension::fromJson(*dat.extension)
                                  : LauncherExtension::defaults()),
          info(extension.resourceIp), loads(record, info, whitelist, accountClient),
          probe({state, info, whitelist, accountClient}, {status, window.parts(), values, resolver},
                socket, extension),
          browser(state, info, window.parts(), values, probe),
          retrieval({state, info, copy, accountClient, extension}, {status, loads, browser}, http,
                    connectNodeTimer) {}

    const ExecutableStructure record; // the .dat's, read afresh
    ExecutableStructure copy;         // the process copy
    LauncherExtension extension;
    DirectoryState state;
    TServerInfo info;
    Whitelist whitelist;
    std::unique_ptr<TQorGameSdk> accountClient;
    RecordedStatus status;
    NoWindow window;
    FreshValues values;
    SystemHostResolver resolver;
    QTcpSocket socket;
    HttpAccess http;
    QTimer connectNodeTimer;
    Loads loads;
    ServerProbe probe;
    ServerBrowser browser;
    ServerRetrieval retrieval;
};

HeadlessDirectory::HeadlessDirectory(const DatFileInfo& dat) : rig_(std::make_unique<Rig>(dat)) {}

HeadlessDirectory::~HeadlessDirectory() = default;

// An empty ServerListURL or the exact word "local" both count; in either case retrieve returns
// success without waiting for any download.
bool HeadlessDirectory::usesLocalServers() const {
    const QString address = rig_->record.ServerListURL();
    return address.isEmpty() || address == u"local";
}

Status HeadlessDirectory::retrieveEdition() {
    if (rig_->retrieval.CheckServerInfo())
        return {};
    const QStringList& failures = rig_->retrieval.editionFailures();
    // Each address that gave nothing left its reason; fewer than three means one loaded.
    if (failures.size() == 3)
        return fail(QStringLiteral("no edition information: ") + failures.join(u"; "));
    return fail(QStringLiteral("the edition information names no server list"));
}

// The callback is installed before retrieveEdition starts the list download. handled is also
// checked before exec, so a list handled before the loop starts is not missed, and the loop is
// never left waiting for the timer.
Status HeadlessDirectory::retrieve() {
    Status outcome;
    bool handled = false;
    QEventLoop loop;
    rig_->retrieval.onServerListHandled = [&](const Status& s) {
        outcome = s;
        handled = true;
        loop.quit();
    };
    if (const Status edition = retrieveEdition(); !edition)
        return edition;
    if (usesLocalServers())
        return {};
    // The download's own time-outs end it; the deadline only guards against a hang.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (!handled)
        loop.exec();
    // The lambda captures this function's locals by reference, so it is cleared before they go out
    // of scope.
    rig_->retrieval.onServerListHandled = nullptr;
    if (!handled)
        return fail(QStringLiteral("the server list did not arrive"));
    // The list was handled but reported an error, which is passed on with a "server list " prefix.
    if (!outcome)
        return fail(QStringLiteral("server list ") + outcome.error());
    return {};
}

ProbeOutcome HeadlessDirectory::probe(TServerItem& server, int waitMs) {
    // The texts after which nothing more can happen on this connection.
    static const QStringList ends{
        texts::kCannotConnect.toString(),     texts::kConnectionFault.toString(),
        texts::kConnectionDropped.toString(), texts::kServerClosed.toString(),
        texts::kServerMaintenance.toString(), texts::kChooseServer.toString()};
    // The loop ends on the first of three events: a message arriving after the challenge was
    // answered, a recorded status text that is in ends, or the waitMs timer.
    QEventLoop loop;
    bool ended = false;
    const auto end = [&] {
        ended = true;
        loop.quit();
    };
    ServerProbe& probe = rig_->probe;
    probe.onMessage = [&](const QByteArray&) {
        if (probe.answered())
            end();
    };
    rig_->status.printed = [&](const QString& text) {
        if (ends.contains(text))
            end();
    };
    // The timer and both handlers are in place before ConnectServer. That call may already print
    // an ending text such as kCannotConnect, which sets ended, and exec is then skipped.
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    probe.ConnectServer(&server);
    if (!ended)
        loop.exec();
    // Both handlers capture locals by reference and are reset so that later calls cannot reach
    // them.
    probe.onMessage = nullptr;
    rig_->status.printed = nullptr;

    const DirectoryState& state = rig_->state;
    ProbeOutcome outcome;
    // The protected host wins when it is set. For example, an empty FGFHost with FHost "a" gives
    // "a".
    outcome.host = server.FGFHost.isEmpty() ? server.FHost : server.FGFHost;
    outcome.ip = state.selected.address;
    outcome.port = state.selected.port;
    outcome.connected = state.probe.FConnected;
    outcome.answered = probe.answered();
    // QList::value returns an empty string for index -1, so no recorded line gives an empty
    // status. Lines build up across probes, so a probe that printed nothing reports the last line
    // of an earlier probe.
    outcome.status = rig_->status.lines.value(rig_->status.lines.size() - 1);
    return outcome;
}

TServerInfo& HeadlessDirectory::info() {
    return rig_->info;
}

const Whitelist& HeadlessDirectory::whitelist() const {
    return rig_->whitelist;
}

TQorGameSdk* HeadlessDirectory::accountClient() {
    return rig_->accountClient.get();
}

// Hands out the Rig's holder itself, so a client placed in it is what accountClient() and Loads
// see afterwards.
std::unique_ptr<TQorGameSdk>& HeadlessDirectory::accountClientHolder() {
    return rig_->accountClient;
}

// Returns copy, the record handed to retrieval, and not the untouched record.
const ExecutableStructure& HeadlessDirectory::processRecord() const {
    return rig_->copy;
}

const DirectoryState& HeadlessDirectory::state() const {
    return rig_->state;
}

const QList<TMessageType>& HeadlessDirectory::statusTypes() const {
    return rig_->status.types;
}

const QStringList& HeadlessDirectory::statusLines() const {
    return rig_->status.lines;
}

} // namespace qor::pack
