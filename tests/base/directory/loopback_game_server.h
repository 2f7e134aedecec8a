// A game server on a free loopback port for the probe tests: it sends the challenge when a
// client connects, checks the answer with the same keys and records what each client sent.
#pragma once

#include "codec/game_frame.h"
#include "directory/game_protocol.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace qor::test {

class LoopbackGameServer {
public:
    struct Client {
        QTcpSocket* socket = nullptr;
        QByteArray received;
        FrameExtractor frames;
        QList<QByteArray> messages; // the frames the client sent, serial digit included
        bool answered = false;      // its first frame answered the challenge correctly
    };

    explicit LoopbackGameServer(const GameProtocol& protocol, bool sendChallenge = true)
        : protocol_(protocol), sendChallenge_(sendChallenge) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }

    quint16 port() const { return server_.serverPort(); }
    const std::vector<std::unique_ptr<Client>>& clients() const { return clients_; }
    Client* last() const { return clients_.empty() ? nullptr : clients_.back().get(); }
    void send(const QByteArray& bytes) {
        last()->socket->write(bytes);
        last()->socket->flush();
    }
    void closeLast() { last()->socket->disconnectFromHost(); }
    void stopListening() { server_.close(); }

    static constexpr QStringView kToken = u"token-2024";

private:
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto& client = *clients_.emplace_back(std::make_unique<Client>());
            client.socket = socket;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, &client] {
                const QByteArray bytes = client.socket->readAll();
                client.received += bytes;
                for (const QByteArray& m : client.frames.feed(bytes).messages) {
                    if (client.messages.isEmpty())
                        client.answered = m.size() > 1 &&
                                          checkChallengeAnswer(m.sliced(1), kToken,
                                                               protocol_.alphabet, protocol_.keys);
                    client.messages << m;
                }
            });
            if (sendChallenge_)
                socket->write(buildChallenge(kToken, protocol_.alphabet, protocol_.keys));
        }
    }

    const GameProtocol& protocol_;
    bool sendChallenge_;
    QTcpServer server_;
    std::vector<std::unique_ptr<Client>> clients_;
};

} // namespace qor::test
