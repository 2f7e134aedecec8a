// One game server as the server list document describes it.
#pragma once

#include <QString>

namespace qor {

struct TServerItem_JSON {
    QString FColor;
    QString Fsrvip; // the host name built from the main server id and the list's root
    QString Fsrvid;
    QString Fsrvname;
    QString Fport;
    QString FResIP; // the fixed resource-server address
    QString FResPort;
    QString Fbeta;
    QString Fstate;
    QString Furlsuffix;
    qint32 Fmainsrvid = 0;
    qint32 FTag = 0;
    bool FConnected = false;
    QString FHomePage;
    QString FproxyPort;
    QString FGfSrvip; // protected address
    qint32 Fsrvcocospc = 0;
    QString FPcUrlsuffix;
    QString Fthree_urlsuffix;
    // Ours: a server in state 5, listed only for a white-listed player (TSrvlist::applyWhitelist).
    bool whitelistOnly = false;
};

} // namespace qor
