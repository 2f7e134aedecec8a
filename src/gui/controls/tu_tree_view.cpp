/*
 * Implements the server tree widget and its rows on top of QTreeWidget. The constructor installs a
 * selection model that asks OnChanging before any selection or current-row change. It also
 * installs a delegate that, together with drawBranches, takes each row's colours and boldness from
 * OnAdvancedCustomDrawItem. Selection changes reach OnChange and mouse presses reach OnMouseDown,
 * both through callReported. Each row keeps a collection item pointer and tells that item through
 * forgetNode when the row is destroyed, whether by clear or by Delete. The background colour comes
 * from the skin's Color property and is put back whenever the palette changes from outside.
 */
#include "controls/tu_tree_view.h"

#include "model/tu_collection_item.h"
#include "skin/skin_values.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace qor {

namespace {

// The highlight used in both the focused and the unfocused palette groups; a row can override it
// through the drawing event.
constexpr QColor kSelection(0x3C, 0x8C, 0xE7);

// Passes a selection change only when the tree's guard allows it; programmatic changes too.
class GuardedSelection : public QItemSelectionModel {
public:
    GuardedSelection(QAbstractItemModel* model, TuTreeView* tree)
        : QItemSelectionModel(model, tree), tree_(tree) {}

    // When the guard refuses, the base is never called, so the old selection stays and no
    // itemSelectionChanged fires, which means OnChange is not raised either.
    void select(const QItemSelection& selection, SelectionFlags command) override {
        if (allowed())
            QItemSelectionModel::select(selection, command);
    }
    // The current index is guarded too, so keyboard moves and setCurrentItem, which selectNode
    // uses, cannot move the current row onto a node the guard refused.
    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override {
        if (allowed())
            QItemSelectionModel::setCurrentIndex(index, command);
    }
    using QItemSelectionModel::select;

private:
    // With no OnChanging set, every change passes. Otherwise the callback is asked on every call,
    // even one that would change nothing.
    bool allowed() const { return !tree_->OnChanging || tree_->OnChanging(); }
    const TuTreeView* tree_;
};

// Draws each row with the look the tree's drawing event gives it.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(TuTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

protected:
    // The base fills the option from the model first, so only the fields the returned look sets
    // are overridden.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!tree_->OnAdvancedCustomDrawItem)
            return;
        // A null item for the index keeps the default look.
        const auto* node = static_cast<const TuTreeNode*>(tree_->itemFromIndex(index));
        if (!node)
            return;
        // The selected flag is read from the option, so the callback sees the same state the row
        // is painted with.
        const bool selected = option->state & QStyle::State_Selected;
        const TreeRowLook look = tree_->OnAdvancedCustomDrawItem(*node, selected);
        if (look.text) {
            // Setting both roles keeps the chosen text colour when the row is selected as well.
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::HighlightedText})
                option->palette.setColor(role, *look.text);
        }
        // Both colour groups take the background, so a selected row looks the same when the tree
        // loses focus, as applyColors does for the default highlight.
        if (selected && look.selectedBackground) {
            option->palette.setColor(QPalette::Active, QPalette::Highlight,
                                     *look.selectedBackground);
            option->palette.setColor(QPalette::Inactive, QPalette::Highlight,
                                     *look.selectedBackground);
        }
        if (selected && look.selectedBold)
            option->font.setBold(true);
    }

private:
    TuTreeView* tree_;
};

} // namespace

// Rows are only enabled and selectable, with no edit or drag flags; data may be null.
TuTreeNode::TuTreeNode(const QString& text, TuCollectionItem* data) : data_(data) {
    setText(0, text);
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

// A node without data sends no notice. The item itself is not deleted here.
TuTreeNode::~TuTreeNode() {
    if (data_)
        data_->forgetNode(this);
}

void TuTreeNode::SetText(const QString& text) {
    setText(0, text);
}

ITreeNode* TuTreeNode::AddChild(const QString& text, TuCollectionItem* data) {
    auto* node = new TuTreeNode(text, data);
    addChild(node);
    return node;
}

// The QTreeWidgetItem destructor takes the node out of its parent or tree and deletes its
// children, and each child tells its own item. The node must not be used after this call.
void TuTreeNode::Delete() {
    delete this;
}

// Depth first: on a root with two children that each have one child, a recursive call sets all
// five nodes.
void TuTreeNode::setNodeExpanded(bool expanded, bool recursive) {
    setExpanded(expanded);
    if (!recursive)
        return;
    for (int i = 0; i < childCount(); ++i)
        Child(i)->setNodeExpanded(expanded, true);
}

TuTreeView::TuTreeView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIndentation(16);
    setUniformRowHeights(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setSelectionModel does not delete the model it replaces, so the old one is deleted by hand
    // after the guarded one is built over the same model.
    QItemSelectionModel* previous = selectionModel();
    setSelectionModel(new GuardedSelection(model(), this));
    delete previous;
    // The delegate is parented to the tree, so it lives exactly as long as the tree.
    setItemDelegate(new RowDelegate(this));
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 1px; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,70); border-radius: 3px;"
        " min-height: 24px; }"
        "QScrollBar::handle:vertical:hover { background: rgba(255,255,255,120); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    // This signal follows only the changes the guard let through. OnChange gets the first selected
    // node, or null when the selection was emptied.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (OnChange)
            callReported(this, [this] { OnChange(selectedNode()); });
    });
    // The starting size, used until the skin places the tree; applyColors then sets the white
    // default background.
    resize(121, 97);
    applyColors();
}

TuTreeNode* TuTreeView::addTopLevelNode(const QString& text, TuCollectionItem* data) {
    auto* node = new TuTreeNode(text, data);
    addTopLevelItem(node);
    return node;
}

TuTreeNode* TuTreeView::topLevelNode(int index) const {
    return static_cast<TuTreeNode*>(topLevelItem(index));
}

void TuTreeView::clearNodes() {
    clear();
}

TuTreeNode* TuTreeView::nodeAt(const QPoint& pos) const {
    return static_cast<TuTreeNode*>(itemAt(pos));
}

// Returns the first selected item, or null when nothing is selected.
TuTreeNode* TuTreeView::selectedNode() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : static_cast<TuTreeNode*>(items.first());
}

// This goes through the guarded setCurrentIndex with a clear-and-select command, so a refusal
// leaves both the selection and the current row unchanged.
void TuTreeView::selectNode(TuTreeNode* node) {
    setCurrentItem(node);
}

// A value that is not a colour keeps the old colour, but the palette is still reapplied and the
// property counts as handled. Any other name returns false.
bool TuTreeView::setSkinProperty(const QString& name, const FormValue& value) {
    if (name == u"Color") {
        if (const std::optional<QColor> color = skin::colorValue(value))
            color_ = *color;
        applyColors();
        return true;
    }
    return false;
}

// The base handles the press first, so any selection change caused by the click happens before
// OnMouseDown. A press on empty space passes null.
void TuTreeView::mousePressEvent(QMouseEvent* event) {
    QTreeWidget::mousePressEvent(event);
    if (OnMouseDown) {
        TuTreeNode* node = nodeAt(event->position().toPoint());
        callReported(this, [this, node] { OnMouseDown(node); });
    }
}

void TuTreeView::drawBranches(QPainter* painter, const QRect& rect,
                              const QModelIndex& index) const {
    QTreeWidget::drawBranches(painter, rect, index);
    // Only selected leaf rows get the fill. Rows with children keep the branch area the base drew,
    // including their expand indicator.
    if (!OnAdvancedCustomDrawItem || !selectionModel()->isSelected(index))
        return;
    const auto* node = static_cast<const TuTreeNode*>(itemFromIndex(index));
    if (!node || node->childCount() > 0)
        return;
    // The callback is asked with selected set to true, because only selected rows reach this
    // point.
    if (const TreeRowLook look = OnAdvancedCustomDrawItem(*node, true); look.selectedBackground)
        painter->fillRect(rect, *look.selectedBackground);
}

void TuTreeView::changeEvent(QEvent* event) {
    QTreeWidget::changeEvent(event);
    // applyingColors_ stops the PaletteChange caused by applyColors' own setPalette from
    // re-entering it. A change coming from outside, such as a parent or style change, gets the
    // tree's colours put back.
    if (event->type() == QEvent::PaletteChange && !applyingColors_)
        applyColors();
}

void TuTreeView::applyColors() {
    applyingColors_ = true;
    // Starts from the current palette so the roles not set here keep their values. Base and Window
    // both take color_, so the viewport and its surroundings match.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, color_);
    palette.setColor(QPalette::Window, color_);
    // The selection looks the same with and without the focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, kSelection);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(palette);
    applyingColors_ = false;
}

} // namespace qor
