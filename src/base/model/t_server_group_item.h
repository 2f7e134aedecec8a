// A group of the server list with the servers listed under it.
#pragma once

#include "model/t_server_item_json.h"

#include <memory>
#include <vector>

namespace qor {

class TServerGroupItem {
public:
    QString FName;
    qint32 FTag = 0;
    qint32 FHide = 0;

    TServerItem_JSON* AddItem(std::unique_ptr<TServerItem_JSON> item) {
        FserverData.push_back(std::move(item));
        return FserverData.back().get();
    }
    // None when the index is out of range.
    const TServerItem_JSON* GetItem(qsizetype index) const {
        if (index < 0 || index >= GetCount())
            return nullptr;
        return FserverData[static_cast<size_t>(index)].get();
    }
    qsizetype GetCount() const { return static_cast<qsizetype>(FserverData.size()); }

    // Drops the servers listed only for white-listed players.
    void removeWhitelistOnly() {
        std::erase_if(FserverData, [](const auto& item) { return item->whitelistOnly; });
    }

private:
    std::vector<std::unique_ptr<TServerItem_JSON>> FserverData;
};

} // namespace qor
