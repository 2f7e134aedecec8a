// The server browser's window port without widgets: trees and drop-downs as plain objects that
// record what the flows did to them (fake_window.h fakes the window's common ports). Shared by
// the directory tests, the probe's fuzz target and the browser benchmark.
#pragma once

#include "directory/server_browser_view.h"
#include "model/view_mirror.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace qor::test {

// Declared first because every node keeps a reference to the tree that holds it.
class FakeTree;

// Each node owns its children; parent is a non-owning back pointer that Delete uses to find the
// list holding this node, and data is kept exactly as passed.
class FakeTreeNode final : public ITreeNode {
public:
    FakeTreeNode(FakeTree& tree, FakeTreeNode* parent, QString text, TuCollectionItem* data)
        : tree(tree), parent(parent), text(std::move(text)), data(data) {}

    void SetText(const QString& t) override { text = t; }
    void SetImageIndex(int i) override { image = i; }
    void SetSelectedIndex(int i) override { selectedImage = i; }
    ITreeNode* AddChild(const QString& t, TuCollectionItem* d) override;
    void Delete() override;

    FakeTree& tree;
    FakeTreeNode* parent;
    QString text;
    TuCollectionItem* data;
    // Stays -1 until the flow sets an image.
    int image = -1;
    int selectedImage = -1;
    bool expanded = false;
    std::vector<std::unique_ptr<FakeTreeNode>> children;
};

// The roots own every node; selected and top are raw pointers into them, while updateDepth and
// brackets record how the flow suspended repainting.
class FakeTree final : public IServerTree {
public:
    explicit FakeTree(int images = 0) : images(images) {}

    void BeginUpdate() override { ++updateDepth; }
    // Each EndUpdate counts as one completed bracket, whatever the nesting depth.
    void EndUpdate() override {
        --updateDepth;
        ++brackets;
    }
    // selected and top are cleared because they point into nodes destroyed with the roots; Clear
    // is not counted by noteChange.
    void Clear() override {
        roots.clear();
        selected = nullptr;
        top = nullptr;
    }
    bool IsEmpty() const override { return roots.empty(); }
    int ImageCount() const override { return images; }
    ITreeNode* AddTopLevel(const QString& text) override {
        noteChange();
        return roots.emplace_back(std::make_unique<FakeTreeNode>(*this, nullptr, text, nullptr))
            .get();
    }
    void Expand(ITreeNode* row) override { node(row)->expanded = true; }
    void Collapse(ITreeNode* row) override { node(row)->expanded = false; }
    void SetTopItem(ITreeNode* row) override { top = node(row); }
    // A null row or one from another tree is ignored, so selected only ever points into this tree.
    void Select(ITreeNode* row) override {
        if (owns(row))
            selected = node(row);
    }

    // Rows changed while repainting was not suspended.
    void noteChange() {
        // Only rows added at depth 0 count: an AddTopLevel between BeginUpdate and EndUpdate
        // leaves changesOutsideUpdate unchanged.
        if (updateDepth == 0)
            ++changesOutsideUpdate;
    }
    // node casts without any check; owns uses the node's tree reference to tell whether a row
    // belongs here.
    static FakeTreeNode* node(ITreeNode* row) { return static_cast<FakeTreeNode*>(row); }
    bool owns(const ITreeNode* row) const {
        return row && &static_cast<const FakeTreeNode*>(row)->tree == this;
    }
    // "+Group" (expanded) or "-Group" (collapsed), then "  server" per child.
    QStringList lines() const {
        QStringList out;
        for (const auto& root : roots) {
            // An expanded root "Europe" with child "Alpha" gives "+Europe" then "  Alpha"; levels
            // below the children are not listed.
            out << (root->expanded ? u'+' : u'-') + root->text;
            for (const auto& child : root->children)
                out << QStringLiteral("  ") + child->text;
        }
        return out;
    }
    QString selectedText() const { return selected ? selected->text : QString(); }
    QString topText() const { return top ? top->text : QString(); }
    qsizetype rowCount() const {
        qsizetype n = 0;
        for (const auto& root : roots)
            n += 1 + qsizetype(root->children.size());
        return n;
    }

    int images;
    int updateDepth = 0;
    int brackets = 0;
    int changesOutsideUpdate = 0;
    std::vector<std::unique_ptr<FakeTreeNode>> roots;
    FakeTreeNode* selected = nullptr;
    FakeTreeNode* top = nullptr;
};

inline ITreeNode* FakeTreeNode::AddChild(const QString& t, TuCollectionItem* d) {
    tree.noteChange();
    return children.emplace_back(std::make_unique<FakeTreeNode>(tree, this, t, d)).get();
}

inline void FakeTreeNode::Delete() {
    // Erasing the unique_ptr destroys this node, so the loop returns at once without touching any
    // member.
    auto& siblings = parent ? parent->children : tree.roots;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == this) {
            siblings.erase(it);
            return;
        }
}

class FakeCombo final : public IServerCombobox {
public:
    void SetEntries(const QList<ServerComboEntry>& e) override {
        entries = e;
        // A rebuild clears the selection to -1 and is counted in rebuilds.
        index = -1;
        ++rebuilds;
    }
    int Count() const override { return int(entries.size()); }
    TServerItem* ObjectAt(int i) const override {
        // An index outside the entries gives nullptr rather than failing.
        return i >= 0 && i < entries.size() ? entries[i].server : nullptr;
    }
    void SetItemIndex(int i) override { index = i; }
    QStringList texts() const {
        QStringList out;
        for (const ServerComboEntry& entry : entries)
            out << entry.text;
        return out;
    }

    QList<ServerComboEntry> entries;
    int index = -1;
    int rebuilds = 0;
};

// The window's server trees and drop-downs, in the order tests add them.
class FakeBrowserView final : public IServerBrowserView {
public:
    // Each control carries either a tree or a drop-down, with the other pointer null, in the order
    // addTree and addCombo were called.
    QList<ServerControl> ServerControls() override { return controls; }
    TuCollectionItem* DataOf(const ITreeNode* row) const override {
        // Assumes every row passed in is a FakeTreeNode.
        return static_cast<const FakeTreeNode*>(row)->data;
    }

    // The trees sit behind unique_ptr so the reference returned stays valid when more trees are
    // added.
    FakeTree& addTree(int images = 0) {
        trees.push_back(std::make_unique<FakeTree>(images));
        controls << ServerControl{trees.back().get(), nullptr};
        return *trees.back();
    }
    FakeCombo& addCombo() {
        combos.push_back(std::make_unique<FakeCombo>());
        controls << ServerControl{nullptr, combos.back().get()};
        return *combos.back();
    }

    QList<ServerControl> controls;
    std::vector<std::unique_ptr<FakeTree>> trees;
    std::vector<std::unique_ptr<FakeCombo>> combos;
};

} // namespace qor::test
