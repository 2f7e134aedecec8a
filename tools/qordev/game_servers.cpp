/*
 * Runs the directory's game servers on a thread of their own. start reads the protocol values,
 * starts the thread and moves a Host onto it. Then, blocking, it has the Host bind a listener or a
 * reserved socket for each port and proxy port of each configured server. Each accepted connection
 * gets a fresh random token, and unless the mode is "silent" the challenge built from it is sent
 * at once. The first complete message is checked as the answer, and the outcomes go to the shared
 * request log as events. The destructor deletes the Host on its own thread, so the sockets, which
 * are its children, are destroyed on the thread they live on.
 */
#include "game_servers.h"

#include "directory_config.h"
#include "request_log.h"

#include "codec/challenge.h"
#include "codec/game_frame.h"
#include "directory/game_protocol.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <optional>

namespace qor::dev {

// The listeners and their connections; every member is used on the servers' thread only.
struct GameServers::Host : QObject {
    Host(RequestLog& log, GameProtocol protocol) : log(log), protocol(std::move(protocol)) {}

    struct Listener {
        QString srvid;
        QString mode;
        QTcpServer* server = nullptr;
    };

    Result<quint16> listen(const QString& srvid, const QString& mode, quint16 port) {
        auto* server = new QTcpServer(this);
        if (!server->listen(QHostAddress::LocalHost, port)) {
            const QString reason = server->errorString();
            delete server;
            return fail(QStringLiteral("game server %1: cannot listen on 127.0.0.1:%2 (%3)")
                            .arg(srvid)
                            .arg(port)
                            .arg(reason));
        }
        const quint16 taken = server->serverPort();
        QObject::connect(server, &QTcpServer::newConnection, this,
                         [this, server, srvid, mode, taken] {
                             while (QTcpSocket* socket = server->nextPendingConnection())
                                 serve(socket, srvid, mode, taken);
                         });
        return taken;
    }

    // A port where nothing listens, kept bound so that no other program takes it meanwhile
    // (without address sharing): a connection to it is refused.
    Result<quint16> reserve(const QString& srvid, quint16 port) {
        auto* socket = new QTcpSocket(this);
        if (!socket->bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress)) {
            const QString reason = socket->errorString();
            delete socket;
            return fail(QStringLiteral("game server %1: cannot reserve 127.0.0.1:%2 (%3)")
                            .arg(srvid)
                            .arg(port)
                            .arg(reason));
        }
        // The port actually bound; it differs from the requested one only when 0 was asked for.
        return socket->localPort();
    }

    // The per-connection state sits in a shared_ptr because the readyRead lambda keeps it after
    // this call returns. Mode "ok" answers a correct reply with the welcome message. Every other
    // mode closes the connection after the first answer, right or wrong.
    void serve(QTcpSocket* socket, const QString& srvid, const QString& mode, quint16 port) {
        struct Connection {
            QString token;
            FrameExtractor frames;
            bool answered = false;
        };
        auto connection = std::make_shared<Connection>();
        // A random 64-bit number in hexadecimal, so each connection is challenged with its own
        // token.
        connection->token = QString::number(QRandomGenerator::global()->generate64(), 16);
        const auto event = [this, srvid, port](const QString& what, const QString& outcome) {
            log.recordEvent(
                {{"event", what}, {"srvid", srvid}, {"port", port}, {"outcome", outcome}});
        };
        log.recordEvent({{"event", "connect"}, {"srvid", srvid}, {"port", port}, {"mode", mode}});
        // The socket deletes itself once the peer or the server closes it, which also ends the
        // lambdas bound to it.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
            const FrameExtractor::Output out = connection->frames.feed(socket->readAll());
            // When the extractor reports a drop, which is logged as "no message end", the
            // connection is aborted without a reply.
            if (out.drop) {
                event(QStringLiteral("dropped"), QStringLiteral("no message end"));
                socket->abort();
                return;
            }
            for (const QByteArray& message : out.messages) {
                // Only the first message counts; any further message in the same read or a later
                // one is ignored.
                if (connection->answered)
                    continue;
                connection->answered = true;
                // The first message is the answer: its serial digit, then the sealed text.
                const bool correct =
                    message.size() > 1 &&
                    checkChallengeAnswer(QByteArrayView(message).sliced(1), connection->token,
                                         protocol.alphabet, protocol.keys);
                event(QStringLiteral("challenge"),
                      correct ? QStringLiteral("correct") : QStringLiteral("wrong"));
                if (correct && mode == u"ok") {
                    socket->write(welcome());
                } else {
                    socket->disconnectFromHost();
                    return;
                }
            }
        });
        // In "silent" mode the server sends nothing first and the connection stays open.
        if (mode != u"silent")
            socket->write(buildChallenge(connection->token, protocol.alphabet, protocol.keys));
    }

    // A message the launcher's coder reads: identity 1, no body.
    QByteArray welcome() const {
        TDefaultMessage header;
        header.Ident = 1;
        // The header's bytes fill the start of the zero-initialised message buffer, and the rest
        // stays zero.
        GameMessageBytes bytes{};
        const QByteArray raw = header.toBytes();
        std::copy(raw.begin(), raw.end(), bytes.begin());
        return '#' + protocol.coder.encodeMessage(bytes) + '!';
    }

    RequestLog& log;
    GameProtocol protocol;
};

GameServers::GameServers(RequestLog& log) : log_(log), thread_(std::make_unique<QThread>()) {}

// Deletes the Host on its own thread and waits for it, which closes every listener and connection
// with it. Only then does it end the thread's event loop and join the thread.
GameServers::~GameServers() {
    if (host_)
        QMetaObject::invokeMethod(
            host_, [host = host_] { delete host; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

// Starts the thread and creates the Host, so it is called once. The binding runs on the servers'
// thread with BlockingQueuedConnection, which lets the lambda capture locals by reference. The
// call returns only after every port is bound or one fails. The first failure ends the loop, and
// listeners bound before it stay open.
Result<QJsonArray> GameServers::start(const DirectoryConfig& config) {
    Result<GameProtocol> protocol = GameProtocol::fromExtension(config.protocol);
    if (!protocol)
        return fail(QStringLiteral("directory.game_protocol: ") + protocol.error());
    thread_->start();
    // The Host is created without a parent, so moveToThread can hand it to the running thread.
    host_ = new Host(log_, std::move(*protocol));
    host_->moveToThread(thread_.get());

    Result<QJsonArray> servers = QJsonArray();
    QMetaObject::invokeMethod(
        host_,
        [&] {
            QJsonArray listed;
            for (const QJsonValue& value : config.servers) {
                QJsonObject server = value.toObject();
                // take removes "game", so the returned entries carry only the list's own fields; a
                // missing mode means "ok".
                const QString mode = server.take("game").toString(QStringLiteral("ok"));
                const QString srvid = server.value("srvid").toString();
                for (const char* key : {"port", "proxyport"}) {
                    if (!server.contains(key))
                        continue;
                    const quint16 port = quint16(server.value(key).toInt());
                    const Result<quint16> taken = mode == u"none"
                                                      ? host_->reserve(srvid, port)
                                                      : host_->listen(srvid, mode, port);
                    if (!taken) {
                        servers = fail(taken.error());
                        return;
                    }
                    // Ports are written back as text: {"port": 0} becomes {"port": "54321"} when
                    // the system picked 54321.
                    server.insert(key, QString::number(*taken));
                }
                listed.append(server);
            }
            servers = listed;
        },
        Qt::BlockingQueuedConnection);
    return servers;
}

} // namespace qor::dev
