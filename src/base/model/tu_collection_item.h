// An item of a launcher collection that can mirror its name and image into a tree node and a
// list-view row.
#pragma once

#include "model/view_mirror.h"

#include <QString>

namespace qor {

class TuCollection;

class TuCollectionItem {
public:
    // `collection` may be none for a stand-alone item.
    explicit TuCollectionItem(TuCollection* collection);
    TuCollectionItem(const TuCollectionItem&) = delete;
    TuCollectionItem& operator=(const TuCollectionItem&) = delete;
    // Deletes the item's tree node.
    virtual ~TuCollectionItem();

    TuCollection* Collection() const { return FCollection; }

    ITreeNode* Node() const { return FNode; }
    IListRow* ListItem() const { return FListItem; }
    int ImageIndex() const { return FImageIndex; }
    bool Enable() const { return FEnable; }
    void SetEnable(bool enable) { FEnable = enable; }
    const QString& Name() const { return FName; }

    // Stores the row and, when there is one, gives it the name, the image and the item.
    virtual void SetListItem(IListRow* row);
    virtual void SetImageIndex(int image);
    // Deletes the previous node, stores the new one and gives it the image.
    virtual void SetNode(ITreeNode* node);
    virtual void SetName(const QString& name);
    virtual void ItemHook() {}
    virtual void LoadDefault() {}
    virtual void SetListItems(IListRows* rows) {}
    virtual bool CanFillView() const { return false; }

    // Copies the name and the enabled flag to `destination` and refreshes its node and row.
    virtual void AssignTo(TuCollectionItem& destination) const;

    // For the window side: its control deleted this node or row, so the item must forget it.
    void forgetNode(const ITreeNode* node);
    void forgetListItem(const IListRow* row);

protected:
    int FImageIndex = 8;

private:
    friend class TuCollection; // AddListItem stores the row directly

    TuCollection* FCollection;
    ITreeNode* FNode = nullptr;
    IListRow* FListItem = nullptr;
    bool FEnable = true;
    QString FName;
};

} // namespace qor
