/*
 * Lets a second start of the launcher send the running one a single activate line over a local
 * socket. The running launcher emits activationRequested for each connection whose first line
 * matches exactly. The second start keeps retrying the connection until its deadline, then writes
 * the line and disconnects.
 */
#include "app/instance_channel.h"

#include "app/log.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace qor {

namespace {

constexpr QByteArrayView kActivate = "activate\n";

} // namespace

InstanceChannel::InstanceChannel(QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnection);
}

bool InstanceChannel::listen(const QString& name) {
    QLocalServer::removeServer(name);
    if (server_->listen(name))
        return true;
    qCWarning(lcStart).noquote() << "cannot listen for a second start on" << name << ":"
                                 << server_->errorString();
    return false;
}

void InstanceChannel::acceptConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Each accepted socket deletes itself once disconnected, so no list of clients is kept.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One short request line; anything longer is not ours.
            if (socket->bytesAvailable() > 64) {
                socket->abort();
                return;
            }
            // Until a newline arrives, a partial line stays buffered for the next readyRead.
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == kActivate)
                emit activationRequested();
            // Any other line is ignored; in both cases the connection closes after one line.
            socket->disconnectFromServer();
        });
    }
}

bool InstanceChannel::requestActivation(const QString& name, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(name);
        // The remaining time is clamped at 0, so an expired deadline gives a zero wait instead of
        // -1, which Qt treats as no timeout.
        if (socket.waitForConnected(
                static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0))))
            break;
        // The running launcher may hold the mutex without listening yet.
        if (deadline.hasExpired())
            return false;
        // Pauses 50 ms between attempts while no listener is up yet.
        QThread::msleep(50);
    }
    socket.write(kActivate.data(), kActivate.size());
    socket.flush();
    // Waits at least 100 ms per round even after the deadline, so a write begun in time can
    // finish. The loop stops once every byte is out or a wait fails.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(static_cast<int>(
                                            std::max<qint64>(deadline.remainingTime(), 100)))) {
    }
    // Success means every byte left the socket, not that the running launcher acted on it.
    const bool written = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(100);
    return written;
}

} // namespace qor
