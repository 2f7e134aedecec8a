/*
 * Probes the game server the player picked. A tree row or drop-down entry is copied into a Target,
 * its hosts are resolved, the shared selected-server record is filled, and a TCP connection opens
 * under a single-shot timeout. The first read after connecting must be a challenge, answered with
 * the game protocol built from the extension. Later reads go through the framed buffer into
 * handleMessage. Each probe takes a new attempt_ number, and every lookup answer, maintenance
 * check and deferred error compares it, so only the latest choice fills the state or opens the
 * socket.
 */
#include "directory/server_probe.h"

#include "account/qor_game_sdk.h"
#include "codec/challenge.h"
#include "common/status_line.h"
#include "common/texts.h"
#include "directory/directory_log.h"
#include "directory/directory_state.h"
#include "directory/host_resolver.h"
#include "directory/launcher_values.h"
#include "directory/server_browser_view.h"
#include "directory/server_lookup.h"
#include "directory/socket_error_code.h"
#include "model/t_server_info.h"
#include "model/whitelist.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <utility>

namespace qor {

// What the probe takes from a server: a copy, because the lookups answer later and a new list
// may have replaced the model's servers by then.
struct ServerProbe::Target {
    QString displayName;
    QString host;
    QString gfHost;
    qint32 port = 0;
    qint32 proxyPort = -1;
    QString resHost;
    qint32 resPort = 0;
    qint32 state = 0;
    QString srvid;
    qint32 serverId = 0;
    qint32 mainServerId = 0;
    qint32 cocosPc = 0;
    QString pcSuffix;
    QString cocosSuffix;

    // The protected address when there is one.
    const QString& connectAddress() const { return gfHost.isEmpty() ? host : gfHost; }
    // A proxy port other than -1, 0 included, is the port the socket uses; the game port stays the
    // target port recorded for the launch.
    qint32 connectPort() const { return proxyPort != -1 ? proxyPort : port; }
};

// A protocol that cannot be built leaves protocol_ empty: sockets still open and messages still
// reach onMessage, but no challenge is answered.
ServerProbe::ServerProbe(Parts parts, Ports ports, QTcpSocket& socket,
                         const LauncherExtension& extension, int connectTimeoutMs)
    : parts_(parts), ports_(ports), socket_(socket) {
    if (Result<GameProtocol> protocol = GameProtocol::fromExtension(extension))
        protocol_.emplace(std::move(*protocol));
    else
        qCWarning(lcDirectory).noquote()
            << "game protocol unusable, challenges stay unanswered:" << protocol.error();

    // Qt's own buffer stays below the cap of the framed stream too.
    socket_.setReadBufferSize(FrameExtractor::kMaxPending);
    // The timer bounds only the connect phase; the connect handler and every close stop it.
    connectTimer_.setSingleShot(true);
    connectTimer_.setInterval(connectTimeoutMs);
    QObject::connect(&connectTimer_, &QTimer::timeout, &context_, [this] {
        // A timeout that races a connection already made does nothing.
        if (socket_.state() == QAbstractSocket::ConnectedState)
            return;
        socket_.abort();
        ClientSocketError(kErrorTimedOut);
    });
    QObject::connect(&socket_, &QTcpSocket::connected, &context_,
                     [this] { ClientSocketConnect(); });
    QObject::connect(&socket_, &QTcpSocket::disconnected, &context_,
                     [this] { ClientSocketDisconnect(); });
    QObject::connect(&socket_, &QTcpSocket::readyRead, &context_,
                     [this] { ClientSocketRead(socket_.readAll()); });
    QObject::connect(&socket_, &QTcpSocket::errorOccurred, &context_,
                     [this](QAbstractSocket::SocketError error) {
                         // Errors that socketErrorCode maps to 0 are ignored; any other code ends
                         // the attempt through ClientSocketError.
                         if (const int code = socketErrorCode(error)) {
                             qCInfo(lcDirectory).noquote()
                                 << "game server socket error" << code << socket_.errorString();
                             ClientSocketError(code);
                         }
                     });
}

// Only the connections to context_ are removed, so the socket, held by reference, can outlive the
// probe without calling into it.
ServerProbe::~ServerProbe() {
    QObject::disconnect(&socket_, nullptr, &context_, nullptr);
}

std::optional<ServerProbe::Target> ServerProbe::targetOf(const TServerItem* server) const {
    // No server, an empty host or a port of 0 or less gives no target, and so does an id that is
    // not a number.
    if (!server || server->FHost.isEmpty() || server->FPort <= 0)
        return std::nullopt;
    // An empty id (the local test servers carry none) is 0; any other id must be a number, so
    // that the launch never names another server than the one probed.
    const auto id = [](const QString& text) {
        return text.trimmed().isEmpty() ? std::optional<qint32>(0) : decimalServerId(text);
    };
    const std::optional<qint32> serverId = id(server->Fsrvid);
    const std::optional<qint32> mainServerId = id(server->FMainsrvid);
    if (!serverId || !mainServerId) {
        qCWarning(lcDirectory).noquote()
            << "server" << server->FDisplayName << "not probed: its id" << server->Fsrvid
            << "or main id" << server->FMainsrvid << "is not a whole number";
        return std::nullopt;
    }
    Target t;
    t.displayName = server->FDisplayName;
    t.host = server->FHost;
    t.gfHost = server->FGFHost;
    t.port = server->FPort;
    t.proxyPort = server->FProxyport;
    t.resHost = server->FResHost;
    t.resPort = server->FResPort;
    t.state = server->FState;
    t.srvid = server->Fsrvid;
    t.serverId = *serverId;
    t.mainServerId = *mainServerId;
    t.cocosPc = server->FCoCosPc;
    t.pcSuffix = server->FPcUrlsuffix;
    t.cocosSuffix = server->FcoCosPcUrlsuffix;
    return t;
}

// Probes a tree row's server. The sign-in buttons are enabled first, even for an unusable server,
// and the link's remembered id is set before the lookups start.
void ServerProbe::ConnectServer(TServerItem* server) {
    ports_.window.loginButtons.setLoginButtonsEnabled(true);
    const std::optional<Target> target = targetOf(server);
    if (!target) {
        ports_.status.Print(mtWaringin, texts::kChooseServer.toString());
        return;
    }
    // The old socket is dropped and attempt_ advanced before resolving, so answers for an earlier
    // probe see a different number and return.
    closeSocket();
    const quint64 attempt = ++attempt_;
    DirectoryState& state = parts_.state;
    state.link.gSrvid = target->srvid;
    const QString address = target->connectAddress();
    // Found by domain or by an earlier resolved address; a new entry records the game port.
    TServerConnectInfo* entry = state.connectList.GetServer(address);
    if (!entry) {
        entry = state.connectList.AddDomain(address);
        entry->FPort = target->port;
    }
    server->FActive = true;
    // The connect address once per process, the server's own host every time.
    const bool cached = !entry->FIP.isEmpty();
    // Example: the first probe of an address waits for two answers. A later one passes an empty
    // first host, which resolve skips, so found[0] stays empty and the cached entry->FIP is used
    // instead.
    resolve({cached ? QString() : address, target->host},
            [this, target = *target, entry, cached, attempt](const QStringList& found) {
                // The cache is written before the attempt check, so a lookup that lost to a newer
                // probe still saves its address. entry stays valid because the deque never removes
                // or moves entries.
                if (!cached) {
                    entry->FIP = found[0];
                    entry->FConnect = true;
                    QElapsedTimer clock;
                    clock.start();
                    entry->FLastConnect = clock.msecsSinceReference();
                }
                if (attempt != attempt_)
                    return;
                SelectedGameServer& selected = parts_.state.selected;
                selected.title = selected.name = target.displayName;
                selected.targetAddress = found[1];
                selected.targetPort = target.port;
                selected.address = entry->FIP;
                selected.port = target.connectPort();
                selected.resHost = target.resHost;
                selected.resPort = target.resPort;
                continueTreeProbe(target, attempt);
            });
}

void ServerProbe::continueTreeProbe(const Target& target, quint64 attempt) {
    // State 4 is handled as maintenance: only a whitelisted client address goes on to open the
    // socket, while every other state opens directly.
    if (target.state == 4) {
        const bool admitted = whitelisted();
        if (attempt != attempt_) // another probe started while the address was asked for
            return;
        if (!admitted) {
            ports_.status.Print(mtWaringin, texts::kServerMaintenance.toString());
            return;
        }
    }
    open(target);
}

bool ServerProbe::whitelisted() {
    // Without entries no address can be in the list: the account service need not be asked.
    if (parts_.whitelist.entries().isEmpty() || !parts_.accountClient)
        return false;
    // The address the account service reports for this client is the one checked.
    return parts_.whitelist.contains(parts_.accountClient->GetIp());
}

// Probes drop-down entry `index`, and is ignored entirely while the start-up check runs. The index
// is remembered for ConnectNodeTimer even when it names no server, and every drop-down is moved to
// it.
void ServerProbe::SelectComboServer(int index) {
    if (ports_.values.FAtCheckVer())
        return;
    ports_.window.loginButtons.setLoginButtonsEnabled(true);
    DirectoryState& state = parts_.state;
    state.link.comBoxInfo = index;
    TServerItem* server = nullptr;
    if (index != -1) {
        for (const ServerControl& control : ports_.window.servers.ServerControls()) {
            if (!control.combo)
                continue;
            control.combo->SetItemIndex(index);
            // With several drop-downs, the server comes from the last one whose range holds the
            // index.
            if (index >= 0 && index < control.combo->Count())
                server = liveServer(parts_.info.ServerList(), control.combo->ObjectAt(index));
        }
    }
    // -1, 0 (the prompt) and an index past the end all leave server null and end with the
    // choose-a-server message.
    const std::optional<Target> target = targetOf(server);
    if (!target) {
        ports_.status.Print(mtWaringin, texts::kChooseServer.toString());
        return;
    }
    // Only an attempt in progress: a connection is closed when the new one opens.
    if (socket_.state() == QAbstractSocket::HostLookupState ||
        socket_.state() == QAbstractSocket::ConnectingState)
        closeSocket();
    const quint64 attempt = ++attempt_;
    server->FActive = true;
    const QString address = target->connectAddress();
    // Unlike the tree path, nothing is cached here. A literal IP skips its lookup and is used as
    // given, and a name is resolved on every choice. No whitelist check follows.
    const bool literal = IsIPAddress(address);
    resolve({literal ? QString() : address, target->host},
            [this, target = *target, address, literal, attempt](const QStringList& found) {
                if (attempt != attempt_)
                    return;
                DirectoryState& state = parts_.state;
                // The link's id is set only when this answer is still current, whereas the tree
                // path sets it before resolving.
                state.link.gSrvid = target.srvid;
                SelectedGameServer& selected = state.selected;
                selected.title = selected.name = target.displayName;
                selected.targetAddress = found[1];
                selected.targetPort = target.port;
                selected.address = literal ? address : found[0];
                selected.port = target.connectPort();
                open(target);
            });
}

// Resolves all non-empty hosts at once and calls `next` once with the answers in input order; an
// empty host keeps an empty slot. With nothing to resolve, `next` runs before resolve returns.
void ServerProbe::resolve(const QStringList& hosts, std::function<void(const QStringList&)> next) {
    struct Pending {
        QStringList found;
        qsizetype waiting = 0;
        std::function<void(const QStringList&)> next;
    };
    // Shared by every callback, so the counter and answers live until the last answer arrives, in
    // whatever order the answers come.
    auto pending = std::make_shared<Pending>();
    pending->found.resize(hosts.size());
    pending->next = std::move(next);
    for (const QString& host : hosts)
        if (!host.isEmpty())
            ++pending->waiting;
    if (pending->waiting == 0) {
        pending->next(pending->found);
        return;
    }
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        if (hosts[i].isEmpty())
            continue;
        ports_.resolver.ResolveHost(hosts[i], &context_, [pending, i](const QString& address) {
            pending->found[i] = address;
            if (--pending->waiting == 0)
                pending->next(pending->found);
        });
    }
}

// Opens a fresh connection to the address and port the caller put in `selected`. The
// per-connection flags and the frame buffer are reset first, so a new connection expects a
// challenge again.
void ServerProbe::open(const Target& target) {
    ProbeFields& probe = parts_.state.probe;
    SelectedGameServer& selected = parts_.state.selected;
    probe.FConnected = false;
    closeSocket();
    probe.FTryConnecting = true;
    probe.FNeedTokenID = true;
    probe.FBufferStr.clear(); // nothing of an earlier connection belongs to this one
    answered_ = false;
    challengeFailureLogged_ = false;
    ports_.status.Print(mtWaringin, texts::kConnecting.toString());
    // Example: a proxy port of 70000 fails here instead of being cut to 4464 by the quint16 cast.
    if (selected.port > 0 && selected.port <= 65535) {
        socket_.connectToHost(selected.address, quint16(selected.port));
        connectTimer_.start();
    } else {
        // A port no socket can reach: fail as the system would, never on a truncated port.
        qCWarning(lcDirectory) << "game server port" << selected.port << "cannot be connected to";
        // Deferred so the error comes after open returns, as a socket error would. A newer probe,
        // or a state no longer trying, drops it.
        QTimer::singleShot(0, &context_, [this, attempt = attempt_] {
            if (attempt == attempt_ && parts_.state.probe.FTryConnecting)
                ClientSocketError(kErrorAddressNotAvailable);
        });
    }

    // These run whatever happens to the socket, the bad-port case included, so the ids, client
    // kind and URL suffixes follow the last opened target.
    ports_.values.setServerIds(target.serverId, target.mainServerId);
    // No message announces the protected address: one built before the socket connects never
    // reaches the server, and the server takes the first message as the challenge's answer.
    selected.protectedHost = target.gfHost.isEmpty() ? 0 : 1;
    chooseClientKind(target.cocosPc);
    parts_.info.FFInnerPcUrlsuffix = target.pcSuffix;
    parts_.info.FFInnercocosPcUrlsuffix = target.cocosSuffix;
}

void ServerProbe::chooseClientKind(qint32 cocosPc) {
    DirectoryState& state = parts_.state;
    IClientSwitchView& clientSwitch = ports_.window.clientSwitch;
    // 0 and 1 fix the client kind (0 is the cocos client) and hide the switch. 2 lets the player
    // choose, falling back to the mod info when the window has no switch. Any other value changes
    // nothing.
    switch (cocosPc) {
    case 0:
    case 1:
        state.cocosClientMode = cocosPc == 0;
        clientSwitch.setClientSwitchVisible(false);
        break;
    case 2:
        if (!clientSwitch.hasClientSwitch()) {
            state.cocosClientMode = parts_.info.Modinfo().cocospc == 1;
            break;
        }
        clientSwitch.setClientSwitchVisible(true);
        // The player's remembered choice, as a click would set it.
        if (state.link.SrvCoCosPc == 3 && clientSwitch.clientSwitchOn()) {
            setClientSwitch(false);
            setClientSwitch(true);
        } else if (state.link.SrvCoCosPc == 4 && !clientSwitch.clientSwitchOn()) {
            setClientSwitch(true);
            setClientSwitch(false);
        }
        break;
    default:
        break;
    }
}

void ServerProbe::clientSwitchClick(bool on) {
    chooseClientBySwitch(parts_.state, on);
}

void ServerProbe::setClientSwitch(bool on) {
    IClientSwitchView& clientSwitch = ports_.window.clientSwitch;
    // No switch, or one already in that position, means no change and no handler call.
    if (!clientSwitch.hasClientSwitch() || clientSwitch.clientSwitchOn() == on)
        return;
    clientSwitch.setClientSwitchOn(on);
    clientSwitchClick(on);
}

void ServerProbe::closeSocket() {
    // Stopped first, so no timeout is reported for a socket already closed.
    connectTimer_.stop();
    if (socket_.state() != QAbstractSocket::UnconnectedState)
        socket_.abort(); // a connected socket runs the disconnect handler
}

void ServerProbe::Close() {
    // Every pending lookup answer and deferred error of the current probe then returns without
    // acting.
    ++attempt_;
    closeSocket();
}

void ServerProbe::SendSocketMsg(QByteArrayView payload) {
    if (socket_.state() != QAbstractSocket::ConnectedState)
        return;
    ProbeFields& probe = parts_.state.probe;
    // Each frame carries the serial FCode, which then advances and is kept in one byte.
    socket_.write(buildFrame(probe.FCode, payload));
    probe.FCode = quint8(nextFrameSerial(probe.FCode));
}

void ServerProbe::ClientSocketConnect() {
    connectTimer_.stop();
    ProbeFields& probe = parts_.state.probe;
    probe.FConnected = true;
    probe.FTryConnecting = false;
    ports_.status.Print(mtNormal, texts::kServerGood.toString());
    // The sign-in buttons come on only once the game files are ready.
    if (ports_.values.filesReady())
        ports_.window.loginButtons.setLoginButtonsEnabled(true);
}

void ServerProbe::ClientSocketDisconnect() {
    connectTimer_.stop();
    ProbeFields& probe = parts_.state.probe;
    // A connection that had been made reports a drop; one closed before connecting reports the
    // server as closed. FNeedTokenID is reset so a later read is taken as a challenge.
    ports_.status.Print(mtError, probe.FConnected ? texts::kConnectionDropped.toString()
                                                  : texts::kServerClosed.toString());
    probe.FConnected = false;
    probe.FTryConnecting = false;
    probe.FNeedTokenID = true;
    ports_.window.loginButtons.setLoginButtonsEnabled(true);
}

void ServerProbe::ClientSocketError(int code) {
    connectTimer_.stop();
    parts_.state.probe.FTryConnecting = false;
    // kErrorNotSocket prints nothing, refused or timed-out connections get the cannot-connect
    // text, and other codes the fault text. Every code disables the sign-in buttons.
    if (code != kErrorNotSocket)
        ports_.status.Print(mtError, code == kErrorTimedOut || code == kErrorRefused
                                         ? texts::kCannotConnect.toString()
                                         : texts::kConnectionFault.toString());
    ports_.window.loginButtons.setLoginButtonsEnabled(false);
}

void ServerProbe::ClientSocketRead(QByteArrayView received) {
    ProbeFields& probe = parts_.state.probe;
    // The challenge read is not framed. FNeedTokenID stays false until the next open or
    // disconnect, so onAnswered runs once per connection.
    if (probe.FNeedTokenID) {
        // The whole read is the challenge; a read that is none leaves the next one to be it.
        const Result<QByteArray> answer =
            protocol_ ? answerChallenge(received, protocol_->alphabet, protocol_->keys)
                      : Result<QByteArray>(fail(QStringLiteral("no usable game protocol")));
        if (!answer) {
            // Once per connection: a server that keeps sending junk must not fill the log.
            if (!std::exchange(challengeFailureLogged_, true))
                qCWarning(lcDirectory).noquote() << "challenge not answered:" << answer.error();
            return;
        }
        SendSocketMsg(*answer);
        probe.FNeedTokenID = false;
        answered_ = true;
        qCInfo(lcDirectory) << "challenge answered";
        if (onAnswered)
            onAnswered();
        return;
    }
    // Complete messages are handled in order even when the same read overflows the buffer; the
    // connection is dropped only after them.
    const FrameExtractor::Output out = probe.FBufferStr.feed(received);
    for (const QByteArray& message : out.messages)
        handleMessage(message);
    if (out.drop) {
        qCWarning(lcDirectory) << "the game server sent more than" << FrameExtractor::kMaxPending
                               << "bytes without ending a message: connection dropped";
        socket_.abort(); // the disconnect handler reports the dropped connection
    }
}

void ServerProbe::handleMessage(const QByteArray& message) {
    // onMessage sees every framed message, even without a protocol. Decoding serves only the debug
    // log, and a message that does not decode is passed over without a log line.
    if (onMessage)
        onMessage(message);
    if (!protocol_)
        return;
    // The launcher sends no request of its own on this connection, so no reply asks for an
    // action; the header is only written to the log.
    if (const std::optional<GameMessage> decoded = readGameMessage(message, protocol_->coder))
        qCDebug(lcDirectory) << "game server message: ident" << decoded->header.Ident << "recog"
                             << decoded->header.Recog << "body" << decoded->body.size() << "bytes";
}

} // namespace qor
