// The flat list of servers that the browser shows, in group order.
#pragma once

#include "model/t_server_item.h"
#include "model/tu_collection.h"

namespace qor {

class TServerList : public TuCollection {
public:
    explicit TServerList(TPersistent* owner)
        : TuCollection(owner, &TuCollection::itemClassOf<TServerItem>) {}

    TServerItem* Add() { return static_cast<TServerItem*>(TuCollection::Add()); }
    TServerItem* GetItem(qsizetype index) const {
        return static_cast<TServerItem*>(TuCollection::GetItem(index));
    }
};

} // namespace qor
