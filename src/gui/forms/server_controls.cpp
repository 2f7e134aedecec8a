/*
 * Adapts the window's tree and drop-down widgets to the server browser's view, tree and combo
 * interfaces. Each ServerControls call asks the component callback for the current widgets,
 * matches each by exact type, and hands out a port cached per widget. A tree port counts nested
 * BeginUpdate calls; while the count is above zero, new group rows are built detached in pending_
 * with their expansion recorded, and the outermost EndUpdate inserts them and applies the
 * expansions. Both ports hold their widget by QPointer and check it, so they stop touching a
 * widget once it is destroyed.
 */
#include "forms/server_controls.h"

#include "controls/tu_combobox.h"
#include "controls/tu_tree_view.h"
#include "model/t_server_item.h"

#include <QSignalBlocker>

#include <typeinfo>

namespace qor {

namespace {

// Every row of a server tree is a TuTreeNode.
TuTreeNode* nodeOf(ITreeNode* row) {
    // The cast is unchecked; a null row stays null, and the callers below test for that.
    return static_cast<TuTreeNode*>(row);
}

} // namespace

ServerTreePort::~ServerTreePort() {
    // Rows from a bracket that was never closed still belong to the port and are deleted here.
    qDeleteAll(pending_);
}

const QWidget* ServerTreePort::widget() const {
    return tree_.data();
}

void ServerTreePort::BeginUpdate() {
    // Only the outermost call suspends painting; nested calls only raise the count.
    if (depth_++ == 0 && tree_)
        tree_->setUpdatesEnabled(false);
}

void ServerTreePort::EndUpdate() {
    // An EndUpdate with no open bracket is ignored, and inner ones only lower the count.
    if (depth_ == 0 || --depth_ > 0)
        return;
    if (tree_) {
        // The tree takes ownership of every pending row in a single insertion.
        tree_->addTopLevelItems(QList<QTreeWidgetItem*>(pending_.cbegin(), pending_.cend()));
        // The list is emptied before the qDeleteAll below, so rows now owned by the tree are not
        // deleted.
        pending_.clear();
        // Expansion waits until now because a row needs a tree before it can expand; expanding
        // also expands the children.
        for (auto it = pendingExpansion_.cbegin(); it != pendingExpansion_.cend(); ++it)
            it.key()->setNodeExpanded(it.value(), it.value());
        tree_->setUpdatesEnabled(true);
    }
    // Rows are still pending here only when the tree is gone, so they are deleted.
    qDeleteAll(pending_);
    pending_.clear();
    pendingExpansion_.clear();
}

void ServerTreePort::Clear() {
    qDeleteAll(pending_);
    pending_.clear();
    pendingExpansion_.clear();
    // Clearing inside a bracket also drops the pending rows, so EndUpdate has nothing left to
    // insert.
    if (tree_)
        tree_->clearNodes();
}

bool ServerTreePort::IsEmpty() const {
    // Pending rows count as content, so inside a bracket the tree reads as non-empty before
    // anything is inserted.
    return pending_.isEmpty() && (!tree_ || tree_->topLevelItemCount() == 0);
}

ITreeNode* ServerTreePort::AddTopLevel(const QString& text) {
    // Inside a bracket, or with no tree, the row is made detached and kept until EndUpdate.
    if (depth_ > 0 || !tree_) {
        auto* node = new TuTreeNode(text, nullptr);
        pending_.append(node);
        return node;
    }
    return tree_->addTopLevelNode(text, nullptr);
}

void ServerTreePort::setExpanded(ITreeNode* row, bool expanded) {
    TuTreeNode* node = nodeOf(row);
    if (!node)
        return;
    // A detached row is still pending, so the wish is stored; the last call for a row wins.
    if (!node->treeWidget()) {
        pendingExpansion_.insert(node, expanded);
        return;
    }
    // Expanding takes the children along; collapsing only the row.
    node->setNodeExpanded(expanded, expanded);
}

void ServerTreePort::Expand(ITreeNode* row) {
    setExpanded(row, true);
}

void ServerTreePort::Collapse(ITreeNode* row) {
    setExpanded(row, false);
}

void ServerTreePort::SetTopItem(ITreeNode* row) {
    TuTreeNode* node = nodeOf(row);
    // Rows that are pending, or that belong to another tree, are ignored.
    if (tree_ && node && node->treeWidget() == tree_)
        tree_->scrollToItem(node, QAbstractItemView::PositionAtTop);
}

void ServerTreePort::Select(ITreeNode* row) {
    TuTreeNode* node = nodeOf(row);
    if (tree_ && node && node->treeWidget() == tree_)
        tree_->selectNode(node);
}

const QWidget* ServerComboPort::widget() const {
    return combo_.data();
}

void ServerComboPort::SetEntries(const QList<ServerComboEntry>& entries) {
    if (!combo_)
        return;
    // The blocker keeps the clear, add and index calls from emitting change signals, so listeners
    // don't take the refill as a user's pick.
    const QSignalBlocker blocker(combo_.data());
    combo_->setUpdatesEnabled(false);
    combo_->clear();
    for (const ServerComboEntry& entry : entries)
        combo_->addEntry(entry.text, entry.server);
    // After a refill no entry is selected.
    combo_->setCurrentIndex(-1);
    combo_->setUpdatesEnabled(true);
}

int ServerComboPort::Count() const {
    return combo_ ? combo_->count() : 0;
}

TServerItem* ServerComboPort::ObjectAt(int index) const {
    // The entries carry servers only (set by SetEntries).
    return combo_ ? static_cast<TServerItem*>(combo_->entryData(index)) : nullptr;
}

void ServerComboPort::SetItemIndex(int index) {
    if (!combo_)
        return;
    const QSignalBlocker blocker(combo_.data());
    combo_->setCurrentIndex(index);
}

WindowServerControls::WindowServerControls(std::function<QList<QWidget*>()> components)
    : components_(std::move(components)) {}

WindowServerControls::~WindowServerControls() = default;

QList<ServerControl> WindowServerControls::ServerControls() {
    QList<ServerControl> controls;
    for (QWidget* component : components_()) {
        // typeid gives the dynamic type and is compared exactly, so subclasses of either control
        // are not matched.
        const std::type_info& type = typeid(*component);
        if (type == typeid(TuTreeView)) {
            // operator[] inserts an empty entry the first time a widget is seen.
            auto& port = trees_[component];
            // If the cached widget was destroyed, its QPointer is null and no longer equals the
            // component, so a reused address still gets a fresh port.
            if (!port || port->widget() != component)
                port = std::make_shared<ServerTreePort>(static_cast<TuTreeView&>(*component));
            // The hash owns the port; this pointer stays valid until the entry is replaced.
            controls.append({port.get(), nullptr});
        } else if (type == typeid(TuServerCombobox)) {
            auto& port = combos_[component];
            if (!port || port->widget() != component)
                port =
                    std::make_shared<ServerComboPort>(static_cast<TuServerCombobox&>(*component));
            controls.append({nullptr, port.get()});
        }
    }
    return controls;
}

TuCollectionItem* WindowServerControls::DataOf(const ITreeNode* row) const {
    // Assumes the row is a TuTreeNode, as nodeOf does.
    return row ? static_cast<const TuTreeNode*>(row)->Data() : nullptr;
}

} // namespace qor
