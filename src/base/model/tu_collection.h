// The launcher's collection: owned items that the collection can show as child nodes of its own
// tree node and as rows of a list view.
#pragma once

#include "model/persistent.h"
#include "model/tu_collection_item.h"
#include "model/view_mirror.h"

#include <memory>
#include <vector>

namespace qor {

class TuCollection : public TPersistent {
public:
    // Makes the items of a collection (its item class).
    using ItemClass = std::unique_ptr<TuCollectionItem> (*)(TuCollection* collection);
    template <class T>
    static std::unique_ptr<TuCollectionItem> itemClassOf(TuCollection* collection) {
        return std::make_unique<T>(collection);
    }

    TuCollection(TPersistent* owner, ItemClass itemClass);
    // Forgets the owner, then frees the items (each deletes its node).
    ~TuCollection() override;

    TPersistent* Owner() const { return FOwner; }
    ITreeNode* Node() const { return FNode; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int image) { FImageIndex = image; }
    bool FillToTreeView() const { return FFillToTreeView; }
    void SetFillToTreeView(bool fill) { FFillToTreeView = fill; }

    // With a node: stores it and, when filling the tree, gives every item a child node. With
    // none: clears every item's node and deletes the collection's own node.
    virtual void SetNode(ITreeNode* node);
    // Calls every item's ItemHook in index order.
    virtual void CallItemHooks();
    // Adds a row for `item` with the caption and image, and stores it in the item.
    virtual void AddListItem(IListRows& rows, TuCollectionItem& item, int imageIndex,
                             const QString& caption);
    // One row per item, inside one update bracket; nothing without rows.
    virtual void SetListItems(IListRows* rows);

    // A new item at the end; it gets a child node when the collection fills its node.
    TuCollectionItem* Add();
    // The item at `index`, or none when out of range.
    TuCollectionItem* GetItem(qsizetype index) const;
    qsizetype Count() const { return static_cast<qsizetype>(FItems.size()); }
    void Delete(qsizetype index);
    void Clear();

private:
    int FImageIndex = 7;
    TPersistent* FOwner;
    ITreeNode* FNode = nullptr;
    bool FFillToTreeView = true;
    ItemClass FItemClass;
    std::vector<std::unique_ptr<TuCollectionItem>> FItems;
};

} // namespace qor
