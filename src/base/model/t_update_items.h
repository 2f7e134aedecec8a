// The files to keep up to date, owned by the server information object.
#pragma once

#include "model/t_update_item.h"
#include "model/tu_collection.h"

namespace qor {

class TUpdateItems : public TuCollection {
public:
    // Every item this collection creates is a TUpdateItem, so the static casts in Add and GetItem
    // hold.
    explicit TUpdateItems(TPersistent* owner)
        : TuCollection(owner, &TuCollection::itemClassOf<TUpdateItem>) {}

    TUpdateItem* Add() { return static_cast<TUpdateItem*>(TuCollection::Add()); }
    TUpdateItem* GetItem(qsizetype index) const {
        // An out-of-range index gives a null pointer, and the cast keeps it null.
        return static_cast<TUpdateItem*>(TuCollection::GetItem(index));
    }

    // Counts all items whatever their type; each of the other three counts one download type.
    int FileCount() const { return static_cast<int>(Count()); }
    int SysFileCount() const { return countOf(dtSystem); }
    int BgFileCount() const { return countOf(dtBackground); }
    int DownIfNeedFileCount() const { return countOf(dtDownIfNeed); }

private:
    int countOf(TutDownType type) const;
};

} // namespace qor
