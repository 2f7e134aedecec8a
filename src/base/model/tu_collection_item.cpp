/*
 * Keeps an item's name and image in step with its tree node and list row. Each setter changes its
 * field only when the value differs, then pushes it to whichever of node and row is set. The item
 * owns its node: replacing or freeing it deletes the old one, while the row is only unlinked.
 */
#include "model/tu_collection_item.h"

#include <utility>

namespace qor {

namespace {
// The sub-item column whose image follows the item's image.
constexpr int kRowStateColumn = 2;
}

TuCollectionItem::TuCollectionItem(TuCollection* collection) : FCollection(collection) {}

TuCollectionItem::~TuCollectionItem() {
    if (FListItem)
        FListItem->SetData(nullptr); // the row outlives the item: leave it no dangling data
    if (ITreeNode* node = std::exchange(FNode, nullptr))
        node->Delete();
}

void TuCollectionItem::SetListItem(IListRow* row) {
    FListItem = row;
    if (!row)
        return;
    row->SetCaption(FName);
    row->SetImageIndex(FImageIndex);
    row->SetSubItemImage(kRowStateColumn, FImageIndex);
    row->SetData(this);
}

void TuCollectionItem::SetImageIndex(int image) {
    // An unchanged image skips the view updates.
    if (image == FImageIndex)
        return;
    FImageIndex = image;
    if (FNode) {
        FNode->SetImageIndex(image);
        FNode->SetSelectedIndex(image);
    }
    if (FListItem) {
        FListItem->SetImageIndex(image);
        FListItem->SetSubItemImage(kRowStateColumn, image);
    }
}

void TuCollectionItem::SetNode(ITreeNode* node) {
    // Passing null while FNode is null deletes nothing, because the exchange yields null.
    if (node == FNode && node)
        return; // deleting it would leave the item holding a deleted node
    if (ITreeNode* previous = std::exchange(FNode, nullptr))
        previous->Delete();
    FNode = node;
    if (node) {
        node->SetImageIndex(FImageIndex);
        node->SetSelectedIndex(FImageIndex);
    }
}

void TuCollectionItem::SetName(const QString& name) {
    if (name == FName)
        return;
    FName = name;
    if (FNode)
        FNode->SetText(name);
    if (FListItem)
        FListItem->SetCaption(name);
}

void TuCollectionItem::AssignTo(TuCollectionItem& destination) const {
    // Only the name and enabled flag are copied; the image, node and row stay the destination's
    // own.
    destination.FName = FName;
    destination.FEnable = FEnable;
    if (destination.FNode)
        destination.FNode->SetText(FName);
    if (destination.FListItem)
        destination.FListItem->SetCaption(FName);
}

void TuCollectionItem::forgetNode(const ITreeNode* node) {
    // A null or different pointer leaves the item unchanged.
    if (node && node == FNode)
        FNode = nullptr;
}

void TuCollectionItem::forgetListItem(const IListRow* row) {
    if (row && row == FListItem)
        FListItem = nullptr;
}

} // namespace qor
