/*
 * Keeps resolved-address entries in a deque, appending domains and finding entries by a linear
 * scan.
 */
#include "directory/server_connect_list.h"

namespace qor {

// Appends even when the domain already exists, so callers try GetServer first.
TServerConnectInfo* TServerConnectList::AddDomain(const QString& domain) {
    TServerConnectInfo& entry = FList.emplace_back();
    entry.FDomain = domain;
    return &entry;
}

TServerConnectInfo* TServerConnectList::GetServer(const QString& address) {
    for (TServerConnectInfo& entry : FList)
        if (entry.FDomain == address || entry.FIP == address)
            return &entry;
    return nullptr;
}

} // namespace qor
