// The server tree: read-only, no root lines, no border, the selection visible when unfocused.
// Its rows are ITreeNode objects that carry a collection item as their data; a row deleted by
// the tree tells its item. The selection can be guarded (OnChanging), and the rows take their
// colours from OnAdvancedCustomDrawItem.
#pragma once

#include "controls/skin_control.h"
#include "model/view_mirror.h"

#include <QColor>
#include <QTreeWidget>

#include <functional>
#include <optional>

namespace qor {

class TuTreeNode : public QTreeWidgetItem, public ITreeNode {
public:
    TuTreeNode(const QString& text, TuCollectionItem* data);
    // Tells its item that the node is gone.
    ~TuTreeNode() override;

    void SetText(const QString& text) override;
    void SetImageIndex(int image) override { imageIndex_ = image; }
    void SetSelectedIndex(int image) override { selectedIndex_ = image; }
    ITreeNode* AddChild(const QString& text, TuCollectionItem* data) override;
    void Delete() override;

    QString Text() const { return text(0); }
    TuCollectionItem* Data() const { return data_; }
    int ImageIndex() const { return imageIndex_; }
    int SelectedIndex() const { return selectedIndex_; }
    TuTreeNode* Parent() const { return static_cast<TuTreeNode*>(parent()); }
    TuTreeNode* Child(int index) const { return static_cast<TuTreeNode*>(child(index)); }
    // Expands or collapses the node, with all its children when `recursive`.
    void setNodeExpanded(bool expanded, bool recursive);

private:
    TuCollectionItem* data_;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
};

// How a row is drawn; an empty member keeps the tree's own look.
struct TreeRowLook {
    std::optional<QColor> text;
    std::optional<QColor> selectedBackground;
    bool selectedBold = false;
};

class TuTreeView : public QTreeWidget, public SkinControl {
    Q_OBJECT
public:
    explicit TuTreeView(QWidget* parent = nullptr);

    TuTreeNode* addTopLevelNode(const QString& text, TuCollectionItem* data);
    TuTreeNode* topLevelNode(int index) const;
    // Deletes every row.
    void clearNodes();
    TuTreeNode* nodeAt(const QPoint& pos) const;
    TuTreeNode* selectedNode() const;
    // Selects the node, as a click would; the guard may refuse.
    void selectNode(TuTreeNode* node);

    // Asked before the selection changes; false refuses the change.
    std::function<bool()> OnChanging;
    // The selection changed.
    std::function<void(TuTreeNode* selected)> OnChange;
    // A mouse button went down; the row under the mouse, or none.
    std::function<void(TuTreeNode* underMouse)> OnMouseDown;
    // The look of a row; `selected` tells whether it is drawn selected.
    std::function<TreeRowLook(const TuTreeNode& node, bool selected)> OnAdvancedCustomDrawItem;

    bool setSkinProperty(const QString& name, const FormValue& value) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The indentation of a selected row takes the row's selected background too.
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;

private:
    void applyColors();

    QColor color_ = Qt::white;
    bool applyingColors_ = false;
};

} // namespace qor
