// The tree nodes and list-view rows that collection items show themselves in. The window side
// implements these over its tree and list controls; the model only talks to them.
//
// Lifetimes: an item deletes its own node and clears its row's data when it is freed. A node or
// row that its control deletes first must tell its item (TuCollectionItem::forgetNode,
// forgetListItem), so that neither side keeps a pointer to the other after it is gone.
#pragma once

#include <QString>

namespace qor {

class TuCollectionItem;

class ITreeNode {
public:
    virtual void SetText(const QString& text) = 0;
    virtual void SetImageIndex(int image) = 0;
    virtual void SetSelectedIndex(int image) = 0;
    // A new child node with the given text and data object.
    virtual ITreeNode* AddChild(const QString& text, TuCollectionItem* data) = 0;
    // Removes the node and its children from the tree; the pointer is invalid afterwards.
    virtual void Delete() = 0;

protected:
    ~ITreeNode() = default;
};

class IListRow {
public:
    virtual void SetCaption(const QString& caption) = 0;
    virtual void SetImageIndex(int image) = 0;
    // The image of sub-item `column`.
    virtual void SetSubItemImage(int column, int image) = 0;
    virtual void SetData(TuCollectionItem* data) = 0;

protected:
    ~IListRow() = default;
};

// The rows of a list view.
class IListRows {
public:
    virtual IListRow* Add() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;

protected:
    ~IListRows() = default;
};

} // namespace qor
