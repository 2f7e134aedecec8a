// The main window's server trees and drop-downs as the server browser's port. A tree fill is
// batched: between BeginUpdate and EndUpdate the new group rows are built off the tree and
// inserted in one step, and repainting is suspended, so that a list of any size fills at once.
#pragma once

#include "controls/tu_combobox.h"
#include "controls/tu_tree_view.h"
#include "directory/server_browser_view.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

namespace qor {

class ServerTreePort final : public IServerTree {
public:
    explicit ServerTreePort(TuTreeView& tree) : tree_(&tree) {}
    const QWidget* widget() const;
    ~ServerTreePort();
    ServerTreePort(const ServerTreePort&) = delete;
    ServerTreePort& operator=(const ServerTreePort&) = delete;

    void BeginUpdate() override;
    void EndUpdate() override;
    void Clear() override;
    bool IsEmpty() const override;
    int ImageCount() const override { return 0; }
    ITreeNode* AddTopLevel(const QString& text) override;
    void Expand(ITreeNode* row) override;
    void Collapse(ITreeNode* row) override;
    void SetTopItem(ITreeNode* row) override;
    void Select(ITreeNode* row) override;

private:
    void setExpanded(ITreeNode* row, bool expanded);

    QPointer<TuTreeView> tree_;
    int depth_ = 0;
    // Group rows made inside the bracket, not yet in the tree, and how they end expanded.
    QList<TuTreeNode*> pending_;
    QHash<TuTreeNode*, bool> pendingExpansion_;
};

class ServerComboPort final : public IServerCombobox {
public:
    explicit ServerComboPort(TuServerCombobox& combo) : combo_(&combo) {}
    const QWidget* widget() const;

    void SetEntries(const QList<ServerComboEntry>& entries) override;
    int Count() const override;
    TServerItem* ObjectAt(int index) const override;
    void SetItemIndex(int index) override;

private:
    QPointer<TuServerCombobox> combo_;
};

// The window's server controls in window order, from its component list.
class WindowServerControls final : public IServerBrowserView {
public:
    explicit WindowServerControls(std::function<QList<QWidget*>()> components);
    ~WindowServerControls();

    QList<ServerControl> ServerControls() override;
    TuCollectionItem* DataOf(const ITreeNode* row) const override;

private:
    std::function<QList<QWidget*>()> components_;
    QHash<QWidget*, std::shared_ptr<ServerTreePort>> trees_;
    QHash<QWidget*, std::shared_ptr<ServerComboPort>> combos_;
};

} // namespace qor
