// The process-wide values the server directory owns. The application layer keeps one
// DirectoryState in the launcher's state; the flows receive it by reference.
#pragma once

#include "codec/game_frame.h"
#include "directory/server_connect_list.h"

#include <QString>

namespace qor {

class ITreeNode;

// The selected game server, set by the probe and read by the game launch and the client
// hand-off file. Its server id and main server id are kept with the configuration record
// (ILauncherValues::setServerIds).
struct SelectedGameServer {
    QString title;         // the server's display name
    QString name;          // a copy of the title
    QString address;       // the address the probe connects to
    qint32 port = 0;       // the port the probe connects to
    QString targetAddress; // the resolved address of the server's own host
    qint32 targetPort = 0; // the server's game port
    QString resHost;       // resource host and port (tree probes only)
    qint32 resPort = 0;
    qint32 protectedHost = 0; // 1 when the server has a protected address
};

// The selected-server link, remembered with each account.
struct TLinkServerNode {
    QString ResolutionRatio;         // selects the item of the resolution box
    ITreeNode* playerNode = nullptr; // the tree row of the selected server
    qint32 comBoxInfo = -1;          // the selected drop-down entry
    QString gSrvid;                  // server id of the remembered or last probed server
    qint32 index = 0;
    qint32 SrvCoCosPc = 0; // the player's client choice: 3 the Cocos client, 4 the other
};

// The probe's connection fields.
struct ProbeFields {
    bool FTryConnecting = false; // an attempt is under way
    quint8 FCode = 0;            // serial number of the next framed message
    bool FConnected = false;
    bool FNeedTokenID = false; // the next text received is the server's challenge
    FrameExtractor FBufferStr; // the receive buffer of the framed stream
};

struct DirectoryState {
    SelectedGameServer selected;
    TLinkServerNode link;
    TServerConnectList connectList; // the resolved-address list
    bool cocosClientMode = false;   // the client to start is the Cocos client
    QString IDentifyConnect;        // "com" once the window has a server drop-down
    ProbeFields probe;
};

// The player's choice on the client switch: the Cocos client when on; the selected server's
// client kind remembers the choice.
inline void chooseClientBySwitch(DirectoryState& state, bool on) {
    state.cocosClientMode = on;
    state.link.SrvCoCosPc = on ? 3 : 4;
}

} // namespace qor
