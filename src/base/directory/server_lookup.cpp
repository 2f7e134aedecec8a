/*
 * Maps window rows back to live model servers by pointer identity, and parses server ids.
 */
#include "directory/server_lookup.h"

#include "model/t_server_list.h"

namespace qor {

// A linear scan over the current list, so a pointer left from an earlier list simply finds no
// match.
TServerItem* liveServer(const TServerList& servers, const TuCollectionItem* item) {
    if (!item)
        return nullptr;
    for (qsizetype i = 0; i < servers.Count(); ++i) {
        TServerItem* server = servers.GetItem(i);
        if (static_cast<const TuCollectionItem*>(server) == item)
            return server;
    }
    return nullptr;
}

// Trimmed first, so " 12 " gives 12; empty, non-numeric or out-of-range text fails toInt and gives
// none.
std::optional<qint32> decimalServerId(QStringView id) {
    bool ok = false;
    const qint32 value = id.trimmed().toInt(&ok, 10);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

} // namespace qor
