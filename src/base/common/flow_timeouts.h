// Every time limit of the launcher's flows, in one place, with the values the product uses. The
// launcher keeps one set (LauncherState::timeouts) and hands each flow its part; a test hands a
// flow shorter ones, so that no test waits for a real limit of 21 or 30 seconds.
#pragma once

#include <QString>

namespace qor {

// Milliseconds unless the name says otherwise.

// The edition information, the client kind and the server list.
struct RetrievalTimeouts {
    int edition = 30000;    // silence that ends an edition or client-kind request quietly
    int serverList = 30000; // silence that fails a server list request
};

// The account service and its public-address page.
struct AccountTimeouts {
    int resolve = 10000; // name resolution, connect, send, receive
    int connect = 10000;
    int send = 5000;
    int receive = 5000;
    int ipConnect = 3000; // the public-address page: connect and read
    int ipRead = 3000;
};

// One transfer of a download.
struct TransferTimeouts {
    int stallMs = 30000;   // no byte for this long ends the transfer
    int connectMs = 30000; // from the start until the request is out
};

// The replacement scripts' wait loops: `tries` times, `delaySeconds` apart.
struct ScriptBounds {
    int tries = 60;
    QString delaySeconds = QStringLiteral("1");
};

struct FlowTimeouts {
    RetrievalTimeouts retrieval;
    AccountTimeouts account;
    // A game-server connection that has not connected by then fails as timed out.
    int probeConnect = 21000;
    // The start button waits at most 11 polls of 300 ms for the update list.
    int updateListWait = 11 * 300;
    TransferTimeouts transfer;
    ScriptBounds scripts;
    // A second launcher waits this long for the first to come to the front.
    int activation = 3000;
};

} // namespace qor
