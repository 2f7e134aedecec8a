// The game-server probe: makes a server the selected game server, resolves its addresses
// without blocking the window, connects to it, answers its challenge and reports the outcome in
// the status line. Everything runs on the window thread.
#pragma once

#include "common/flow_timeouts.h"
#include "directory/game_protocol.h"
#include "directory/server_browser_view.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace qor {

class IHostResolver;
class ILauncherValues;
class IStatusLine;
class TQorGameSdk;
class TServerInfo;
class TServerItem;
class Whitelist;
struct DirectoryState;
struct LauncherExtension;

class ServerProbe {
public:
    // The state the probe reads and sets.
    struct Parts {
        DirectoryState& state;
        TServerInfo& info;
        const Whitelist& whitelist;
        // The account service client, once the edition information made it: it tells the
        // player's public address for servers in maintenance.
        const std::unique_ptr<TQorGameSdk>& accountClient;
    };
    struct Ports {
        IStatusLine& status;
        DirectoryWindow window;
        ILauncherValues& values;
        IHostResolver& resolver;
    };

    // `socket` is the game-server connection (its owner keeps it); the protocol's values come
    // from `extension`. An attempt that has not connected after `connectTimeoutMs` fails as
    // timed out.
    ServerProbe(Parts parts, Ports ports, QTcpSocket& socket, const LauncherExtension& extension,
                int connectTimeoutMs = FlowTimeouts().probeConnect);
    ~ServerProbe();
    ServerProbe(const ServerProbe&) = delete;
    ServerProbe& operator=(const ServerProbe&) = delete;

    // Probes the server of a tree row; `server` is the row's live server, none when the row
    // holds none. The connect address is resolved once per process (the resolved-address list).
    void ConnectServer(TServerItem* server);
    // Probes the server of a drop-down entry; the connect address is resolved every time.
    void SelectComboServer(int index);
    // One framed message, only while connected.
    void SendSocketMsg(QByteArrayView payload);
    // The client switch's click handler with its new state.
    void clientSwitchClick(bool on);
    // Sets the window's client switch; a change of state runs the click handler as a click
    // would.
    void setClientSwitch(bool on);
    // Closes the connection or attempt (the launcher is closing).
    void Close();

    // The socket events; the socket's signals run them.
    void ClientSocketConnect();
    void ClientSocketDisconnect();
    void ClientSocketRead(QByteArrayView received);
    void ClientSocketError(int code);

    // The challenge was answered on the current (or last) connection.
    bool answered() const { return answered_; }
    // For tools and tests: every message taken out of the framed stream, and the answer sent.
    std::function<void(const QByteArray& message)> onMessage;
    std::function<void()> onAnswered;

private:
    struct Target;
    std::optional<Target> targetOf(const TServerItem* server) const;
    void closeSocket();
    // Looks the hosts up (an empty host is not looked up and gives empty text) and continues
    // with their addresses unless a newer probe started meanwhile.
    void resolve(const QStringList& hosts, std::function<void(const QStringList&)> next);
    void continueTreeProbe(const Target& target, quint64 attempt);
    bool whitelisted();
    void open(const Target& target);
    void chooseClientKind(qint32 cocosPc);
    void handleMessage(const QByteArray& message);

    Parts parts_;
    Ports ports_;
    QTcpSocket& socket_;
    std::optional<GameProtocol> protocol_;
    quint64 attempt_ = 0; // each probe's number: a lookup answers only its own probe
    bool answered_ = false;
    bool challengeFailureLogged_ = false;
    QObject context_; // the receiver of the socket's signals and of the lookups
    QTimer connectTimer_;
};

} // namespace qor
