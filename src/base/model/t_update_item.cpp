/*
 * Copies an update item's own fields after the inherited copy of the name and enabled flag.
 */
#include "model/t_update_item.h"

namespace qor {

void TUpdateItem::AssignTo(TuCollectionItem& destination) const {
    TuCollectionItem::AssignTo(destination);
    // A destination of another item class keeps only the inherited fields.
    auto* item = dynamic_cast<TUpdateItem*>(&destination);
    if (!item)
        return;
    item->FUrl = FUrl;
    item->FCode = FCode;
    item->FZip = FZip;
    item->FFileName = FFileName;
    item->FPath = FPath;
    item->FUPKind = FUPKind;
    item->FDownType = FDownType;
}

} // namespace qor
