/*
 * Maps Qt socket errors to the system error codes the probe chooses its texts by: the peer closing
 * gives 0, a few errors get their own codes, and every error not listed falls back to 10050.
 */
#include "directory/socket_error_code.h"

namespace qor {

int socketErrorCode(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        return 0;
    case QAbstractSocket::ConnectionRefusedError:
        return kErrorRefused;
    case QAbstractSocket::SocketTimeoutError:
        return kErrorTimedOut;
    case QAbstractSocket::OperationError:
        return kErrorNotSocket;
    case QAbstractSocket::HostNotFoundError:
        return 11001; // host not found
    case QAbstractSocket::NetworkError:
        return 10065; // host unreachable
    case QAbstractSocket::SocketAccessError:
        return 10013; // access denied
    case QAbstractSocket::SocketResourceError:
        return 10055; // no buffer space
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return kErrorAddressNotAvailable;
    default:
        return 10050; // network down: anything else
    }
}

} // namespace qor
