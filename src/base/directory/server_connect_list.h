// The resolved-address list: the address each connect host resolved to. Entries are never
// removed, so a host the tree probes is resolved once per process.
#pragma once

#include <QString>

#include <deque>

namespace qor {

struct TServerConnectInfo {
    QString FDomain;
    QString FIP;      // the resolved address; empty until a lookup succeeds
    qint32 FPort = 0; // the server's game port
    QString FResIP;
    qint32 FResPort = 0;
    bool FConnect = false;   // a lookup ran
    qint64 FLastConnect = 0; // when, in monotonic milliseconds
};

class TServerConnectList {
public:
    // A new entry with that domain, appended; the pointer stays valid for the list's life.
    TServerConnectInfo* AddDomain(const QString& domain);
    // The first entry whose domain or address equals `address`, or none.
    TServerConnectInfo* GetServer(const QString& address);
    qsizetype count() const { return static_cast<qsizetype>(FList.size()); }

private:
    std::deque<TServerConnectInfo> FList; // a deque keeps its elements in place when it grows
};

} // namespace qor
