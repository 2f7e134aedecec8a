// The server directory's three flows wired as the launcher wires them, with the window, the
// settings and the host lookups faked, and the launcher's own loads into its state.
#pragma once

#include "fake_browser_view.h"
#include "fake_window.h"

#include "app/launcher_state.h"
#include "app/model_loading.h"
#include "common/status_line.h"
#include "datfile/extension_block.h"
#include "directory/host_resolver.h"
#include "directory/launcher_values.h"
#include "directory/retrieval_host.h"
#include "directory/server_browser.h"
#include "directory/server_probe.h"
#include "directory/server_retrieval.h"
#include "model/t_server_info.h"
#include "net/http_access.h"

#include <QHash>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace qor::test {

class RecordingStatus final : public IStatusLine {
public:
    void Print(TMessageType type, const QString& message) override {
        lines << std::pair{type, message};
    }
    QStringList texts() const {
        QStringList out;
        for (const auto& [type, text] : lines)
            out << text;
        return out;
    }
    QString last() const { return lines.isEmpty() ? QString() : lines.last().second; }
    TMessageType lastType() const { return lines.isEmpty() ? mtNormal : lines.last().first; }

    QList<std::pair<TMessageType, QString>> lines;
};

class FakeValues final : public ILauncherValues {
public:
    qint32 selectedServerId() const override { return selectedId; }
    void setServerIds(qint32 serverId, qint32 mainServerId) override {
        selectedId = serverId;
        mainId = mainServerId;
    }
    QString g_sResolution() const override { return resolution; }
    bool FAtCheckVer() const override { return atCheckVer; }
    bool filesReady() const override { return ready; }

    qint32 selectedId = 0;
    qint32 mainId = 0;
    QString resolution;
    bool atCheckVer = false;
    bool ready = true;
};

// Host names from a table (dotted addresses stand for themselves); every lookup is counted and
// answers later, as the system's does.
class MapResolver final : public IHostResolver {
public:
    void ResolveHost(const QString& host, QObject* context,
                     std::function<void(const QString&)> done) override {
        ++lookups[host];
        QString address = addresses.value(host);
        if (address.isEmpty() && QHostAddress(host).protocol() == QAbstractSocket::IPv4Protocol)
            address = host;
        QTimer::singleShot(0, context, [done = std::move(done), address] { done(address); });
    }

    QHash<QString, QString> addresses;
    QHash<QString, int> lookups;
};

// The application layer's side: the record, the launcher's loads into its state, the list
// handler (without the settings steps) and the settings re-read counted.
class RigHost final : public IRetrievalHost {
public:
    RigHost(LauncherState& state, TServerInfo& info) : state_(state), info_(info) {}
    ExecutableStructure ReadExeInfo() override { return record; }
    void loadEdition(TServerInfo& info, const QString& text) override {
        qor::loadEdition(state_, info, text);
    }
    void ApplyServerDefaults(const QString& text) override {
        listTexts << text;
        qor::loadServerList(state_, info_, text, state_.accountClient.get());
        if (browser)
            browser->ShowServerList();
    }
    void LoadSettings() override { ++settingsReads; }

    ExecutableStructure record;
    ServerBrowser* browser = nullptr;
    QStringList listTexts;
    int settingsReads = 0;

private:
    LauncherState& state_;
    TServerInfo& info_;
};

inline const LauncherExtension& rigExtension() {
    static const LauncherExtension extension = LauncherExtension::defaults();
    return extension;
}

inline const GameProtocol& rigProtocol() {
    static const GameProtocol protocol =
        *std::move(GameProtocol::fromExtension(rigExtension())).toOptional();
    return protocol;
}

struct DirectoryRig {
    explicit DirectoryRig(FlowTimeouts timeouts = {})
        : retrieval({state.directory, info, state.exeInfo, state.accountClient, extension},
                    {status, host, browser}, http, connectNodeTimer, timeouts) {
        host.browser = &browser;
        // A window without the remember box and the client switch unless a test adds them.
        window.rememberBox = false;
        window.clientSwitch = false;
        QObject::connect(&connectNodeTimer, &QTimer::timeout, [this] {
            connectNodeTimer.stop();
            ++connectNodeRuns;
            browser.ConnectNodeTimer();
        });
    }

    // A probe's outcome: waits until the status line shows one of the texts.
    bool waitForStatus(const QStringList& texts, int ms = 5000) {
        return QTest::qWaitFor([&] { return texts.contains(status.last()); }, ms);
    }

    LauncherExtension extension = rigExtension();
    LauncherState state;
    TServerInfo info{QStringLiteral("10.20.30.40")};
    RecordingStatus status;
    FakeBrowserView view;
    FakeLauncherView window;
    FakeValues values;
    MapResolver resolver;
    QTcpSocket socket;
    HttpAccess http;
    QTimer connectNodeTimer;
    RigHost host{state, info};
    DirectoryWindow parts{view, window, window, window, window, window};
    ServerProbe probe{{state.directory, info, state.whitelist, state.accountClient},
                      {status, parts, values, resolver},
                      socket,
                      extension};
    ServerBrowser browser{state.directory, info, parts, values, probe};
    ServerRetrieval retrieval;
    int connectNodeRuns = 0;
};

} // namespace qor::test
