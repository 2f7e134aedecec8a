// A loopback port where nothing listens, kept bound (not shared) for the life of the object, so
// that no other program of a parallel test run starts listening there: connections are refused.
#pragma once

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace qor::test {

class ReservedPort {
public:
    ReservedPort() {
        EXPECT_TRUE(socket_.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress))
            << socket_.errorString().toStdString();
    }
    quint16 port() const { return socket_.localPort(); }

private:
    QTcpSocket socket_;
};

} // namespace qor::test
