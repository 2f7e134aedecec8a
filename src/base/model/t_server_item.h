// One row of the server browser.
#pragma once

#include "model/tu_collection_item.h"

namespace qor {

class TServerItem : public TuCollectionItem {
public:
    // The image index starts at -1; loaded servers take 1.
    explicit TServerItem(TuCollection* collection = nullptr) : TuCollectionItem(collection) {
        FImageIndex = -1;
    }

    qint32 FPort = 0;    // game-server port; -1 when the list's "port" is not a number
    QString FHost;       // host name to connect to
    qint32 FResPort = 0; // resource-server port; 0 when not a number
    QString FResHost;
    QString FGroupName;
    QString FDisplayName;
    bool FActive = true; // the tree draws active servers green, others red
    QString Fsrvid;
    QString FMainsrvid;    // decimal
    qint32 FState = 0;     // 1 new, 2 smooth, 3 full, 4 maintenance; -1 when not a number
    qint32 FProxyport = 0; // -1 when not a number
    QString FGFHost;       // protected address
    qint32 FCoCosPc = 0;   // 0 the Cocos client, 1 the Velto client, 2 either
    QString FPcUrlsuffix;
    QString FcoCosPcUrlsuffix;
};

// The suffix shown after a server's name for its state.
QString GetStateText(qint32 state);
inline QString GetStateText(const TServerItem& server) {
    return GetStateText(server.FState);
}

} // namespace qor
