/*
 * Owns a collection's items and mirrors them into one tree node and list-view rows. Items are made
 * by the item-class function given at construction. Add appends one and, with tree filling on and
 * a node set, gives it a child node. SetNode with a node attaches the children; with none it
 * unlinks the items and deletes the collection's own node. Items delete their own nodes when
 * freed, so Delete and Clear make no view calls.
 */
#include "model/tu_collection.h"

#include <utility>

namespace qor {

TuCollection::TuCollection(TPersistent* owner, ItemClass itemClass)
    : FOwner(owner), FItemClass(itemClass) {}

TuCollection::~TuCollection() {
    FOwner = nullptr;
    Clear();
}

void TuCollection::SetNode(ITreeNode* node) {
    if (node) {
        FNode = node;
        node->SetImageIndex(FImageIndex);
        node->SetSelectedIndex(FImageIndex);
        if (FFillToTreeView)
            for (const auto& item : FItems)
                item->SetNode(node->AddChild(item->Name(), item.get()));
        return;
    }
    for (const auto& item : FItems)
        item->SetNode(nullptr);
    // Exchanged before Delete so the member never holds a deleted node.
    if (ITreeNode* own = std::exchange(FNode, nullptr))
        own->Delete();
}

void TuCollection::CallItemHooks() {
    for (const auto& item : FItems)
        item->ItemHook();
}

void TuCollection::AddListItem(IListRows& rows, TuCollectionItem& item, int imageIndex,
                               const QString& caption) {
    IListRow* row = rows.Add();
    // Stored even when null, so a failed row leaves the item with no stale row.
    item.FListItem = row;
    if (!row)
        return;
    row->SetCaption(caption);
    row->SetData(&item);
    row->SetImageIndex(imageIndex);
}

void TuCollection::SetListItems(IListRows* rows) {
    if (!rows)
        return;
    rows->BeginUpdate();
    for (const auto& item : FItems)
        AddListItem(*rows, *item, item->ImageIndex(), item->Name());
    rows->EndUpdate();
}

TuCollectionItem* TuCollection::Add() {
    FItems.push_back(FItemClass(this));
    TuCollectionItem* item = FItems.back().get();
    // A node set before this item existed gets its child here, as SetNode gives existing items
    // theirs.
    if (FFillToTreeView && FNode)
        item->SetNode(FNode->AddChild(item->Name(), item));
    return item;
}

TuCollectionItem* TuCollection::GetItem(qsizetype index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems[static_cast<size_t>(index)].get();
}

void TuCollection::Delete(qsizetype index) {
    if (index >= 0 && index < Count())
        FItems.erase(FItems.begin() + index);
}

void TuCollection::Clear() {
    // Items go one at a time from the end, so an item's destructor never sees a half-cleared
    // vector.
    while (!FItems.empty()) {
        std::unique_ptr<TuCollectionItem> last = std::move(FItems.back());
        FItems.pop_back();
    }
}

} // namespace qor
