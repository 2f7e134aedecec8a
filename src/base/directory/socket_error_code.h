// The socket errors of the probe as the system error codes its texts are chosen by.
#pragma once

#include <QAbstractSocket>

namespace qor {

// The operation was refused on a closed socket: no text.
inline constexpr int kErrorNotSocket = 10038;
inline constexpr int kErrorTimedOut = 10060;
inline constexpr int kErrorRefused = 10061;
// An address or port that cannot be connected to.
inline constexpr int kErrorAddressNotAvailable = 10049;

// The code of a socket error; 0 for the peer closing the connection, which is no error (the
// disconnect handler reports it).
int socketErrorCode(QAbstractSocket::SocketError error);

} // namespace qor
