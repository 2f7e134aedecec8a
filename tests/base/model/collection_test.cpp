/*
 * Exercises the update-item collection against fake tree and list views: items added to the
 * collection are mirrored into tree nodes and list rows, and later name and image changes flow
 * into them. FakeNode keeps every node in one vector owned by FakeTree, so a deleted node is only
 * marked, and any later call on it fails the test through check(). FakeRow reports its own
 * destruction back to the item it shows, and FakeRows records the order of Add, BeginUpdate and
 * EndUpdate calls. The last tests cover copying one item into another, counting items by download
 * type, and what Clear resets on the server info.
 */
#include "model_fixture.h"

#include "model/t_update_items.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace qor;
using namespace qor::test;

namespace {

// A tree that keeps deleted nodes around, marked, so that a use after deletion shows.
struct FakeNode : ITreeNode {
    // Points at the owning FakeTree's vector, and children are appended there rather than to a
    // per-node list. The vector holds unique_ptrs, so node pointers stay valid while it grows.
    std::vector<std::unique_ptr<FakeNode>>* store = nullptr;
    FakeNode* parent = nullptr;
    QString text;
    // Starts at -100, a value no expectation here uses, so an assertion on 7, 8 or 3 only passes
    // after a setter actually ran.
    int image = -100;
    int selected = -100;
    TuCollectionItem* data = nullptr;
    bool deleted = false;

    // Every override calls this first, so the collection touching a node after its Delete becomes
    // a test failure instead of passing silently.
    void check() const { EXPECT_FALSE(deleted) << "a deleted node was used"; }
    void SetText(const QString& t) override {
        check();
        text = t;
    }
    void SetImageIndex(int i) override {
        check();
        image = i;
    }
    void SetSelectedIndex(int i) override {
        check();
        selected = i;
    }
    ITreeNode* AddChild(const QString& t, TuCollectionItem* d) override {
        check();
        store->push_back(std::make_unique<FakeNode>());
        FakeNode* child = store->back().get();
        child->store = store;
        child->parent = this;
        child->text = t;
        child->data = d;
        return child;
    }
    // Deletes live children before marking itself, so deleting a collection node also marks every
    // node below it. Children already deleted are skipped so that their own check() does not fire.
    void Delete() override {
        check();
        for (const auto& node : *store)
            if (node->parent == this && !node->deleted)
                node->Delete();
        deleted = true;
    }
    // Finds children by scanning the whole store for a matching parent. Index i is therefore the
    // i-th live child added.
    std::vector<FakeNode*> children() const {
        std::vector<FakeNode*> result;
        for (const auto& node : *store)
            if (node->parent == this && !node->deleted)
                result.push_back(node.get());
        return result;
    }
};

// Each root() call appends a new parentless node, so a second call gives a separate node that a
// test can hand to a single item.
struct FakeTree {
    std::vector<std::unique_ptr<FakeNode>> nodes;
    FakeNode* root() {
        nodes.push_back(std::make_unique<FakeNode>());
        nodes.back()->store = &nodes;
        return nodes.back().get();
    }
};

// Like a real row, it tells its item when it goes first.
struct FakeRow : IListRow {
    // Calls forgetListItem on the shown item, as long as the row still has data, so the item can
    // drop its pointer to a row that no longer exists.
    ~FakeRow() {
        if (data)
            data->forgetListItem(this);
    }
    QString caption;
    int image = -100;
    // Keyed by column, so a test can check that an image change also sets the sub-image of column
    // 2.
    std::map<int, int> subImages;
    TuCollectionItem* data = nullptr;
    void SetCaption(const QString& c) override { caption = c; }
    void SetImageIndex(int i) override { image = i; }
    void SetSubItemImage(int column, int i) override { subImages[column] = i; }
    void SetData(TuCollectionItem* d) override { data = d; }
};

struct FakeRows : IListRows {
    std::vector<std::unique_ptr<FakeRow>> rows;
    // Records the call order, so a test can check that all additions are bracketed by one begin
    // and one end.
    QStringList calls;
    IListRow* Add() override {
        calls << "add";
        rows.push_back(std::make_unique<FakeRow>());
        return rows.back().get();
    }
    void BeginUpdate() override { calls << "begin"; }
    void EndUpdate() override { calls << "end"; }
};

} // namespace

// Expects collection image 7 and item image 8, and expects items to start enabled with HTTP
// download kind. GetItem returns nullptr for any index outside 0 to Count-1, negative ones
// included. A TServerItem built on its own has image -1.
TEST(Collection, DefaultsOfItemsAndCollections) {
    TUpdateItems items(nullptr);
    EXPECT_EQ(items.ImageIndex(), 7);
    EXPECT_TRUE(items.FillToTreeView());
    TUpdateItem* item = items.Add();
    EXPECT_EQ(item->Collection(), &items);
    EXPECT_EQ(item->ImageIndex(), 8);
    EXPECT_TRUE(item->Enable());
    EXPECT_EQ(item->DownKind(), dkHttp);
    EXPECT_EQ(items.GetItem(0), item);
    EXPECT_EQ(items.GetItem(1), nullptr);
    EXPECT_EQ(items.GetItem(-1), nullptr);
    EXPECT_EQ(TServerItem().ImageIndex(), -1);
}

// SetNode on the collection sets its image and selected index to 7. It adds one child per existing
// item, in item order, with the item as the child's data, and each item then reports that child as
// its Node().
TEST(Collection, MirrorsItemsIntoTheTreeAndBack) {
    FakeTree tree;
    TUpdateItems items(nullptr);
    items.Add()->SetName("a");
    items.Add()->SetName("b");

    FakeNode* root = tree.root();
    items.SetNode(root);
    EXPECT_EQ(root->image, 7);
    EXPECT_EQ(root->selected, 7);
    std::vector<FakeNode*> children = root->children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->text, "a");
    EXPECT_EQ(children[0]->data, items.GetItem(0));
    EXPECT_EQ(children[0]->image, 8);
    EXPECT_EQ(items.GetItem(1)->Node(), children[1]);

    // A later item gets its node at once, and name and image changes follow.
    TUpdateItem* c = items.Add();
    ASSERT_EQ(root->children().size(), 3u);
    c->SetName("c");
    c->SetImageIndex(3);
    EXPECT_EQ(root->children()[2]->text, "c");
    // SetImageIndex updates the node's selected index as well as its image.
    EXPECT_EQ(root->children()[2]->selected, 3);

    // Replacing an item's node deletes the old one; setting the same node again keeps it.
    FakeNode* own = tree.root();
    // Moving c to the stand-alone node deletes its child under root, which leaves two children.
    c->SetNode(own);
    EXPECT_EQ(root->children().size(), 2u);
    c->SetNode(own);
    EXPECT_FALSE(own->deleted);
    // The item's image index 3 was pushed onto the new node when it was attached.
    EXPECT_EQ(own->image, 3);

    // None: every item's node and the collection's own node go.
    items.SetNode(nullptr);
    // own has no parent, so root's subtree delete cannot reach it; it can only have been deleted
    // through item c.
    EXPECT_TRUE(root->deleted);
    EXPECT_TRUE(own->deleted);
    EXPECT_EQ(items.Node(), nullptr);
    EXPECT_EQ(c->Node(), nullptr);
}

// With FillToTreeView false, neither SetNode nor a later Add creates children under the collection
// node, for existing items or for new ones.
TEST(Collection, WithoutFillingTheTreeOnlyTheCollectionNodeIsSet) {
    FakeTree tree;
    TUpdateItems items(nullptr);
    items.SetFillToTreeView(false);
    items.Add();
    FakeNode* root = tree.root();
    items.SetNode(root);
    items.Add();
    EXPECT_TRUE(root->children().empty());
}

TEST(Collection, ListRowsAndTheirUpdates) {
    TUpdateItems items(nullptr);
    items.Add()->SetName("a");
    items.Add()->SetName("b");
    items.GetItem(1)->SetImageIndex(5);
    FakeRows rows;
    // A null row list is accepted and fills nothing. The real list then gets a single begin/end
    // pair around one add per item, in item order.
    items.SetListItems(nullptr); // nothing to fill
    items.SetListItems(&rows);
    EXPECT_EQ(rows.calls, (QStringList{"begin", "add", "add", "end"}));
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[1]->caption, "b");
    EXPECT_EQ(rows.rows[1]->image, 5);
    EXPECT_EQ(rows.rows[1]->data, items.GetItem(1));
    EXPECT_EQ(items.GetItem(1)->ListItem(), rows.rows[1].get());

    // Once rows are attached, renaming item 0 and changing its image update its row, and the image
    // also goes to sub-item column 2.
    items.GetItem(0)->SetName("renamed");
    items.GetItem(0)->SetImageIndex(2);
    EXPECT_EQ(rows.rows[0]->caption, "renamed");
    EXPECT_EQ(rows.rows[0]->image, 2);
    EXPECT_EQ(rows.rows[0]->subImages[2], 2);

    FakeRow row;
    // Switching the item to another row copies the caption, the sub-image and the data onto it at
    // once.
    items.GetItem(0)->SetListItem(&row);
    EXPECT_EQ(row.caption, "renamed");
    EXPECT_EQ(row.subImages[2], 2);
    EXPECT_EQ(row.data, items.GetItem(0));
}

// Destroying the collection deletes its items' remaining nodes but not the collection's own root
// node, and it clears the data of the rows it filled.
TEST(Collection, FreedItemsTakeTheirNodesAndLeaveNoDataBehind) {
    FakeTree tree;
    FakeRows rows;
    FakeNode* root = tree.root();
    {
        TUpdateItems items(nullptr);
        items.Add();
        items.SetNode(root);
        items.SetListItems(&rows);
        // A node its tree deleted on its own is forgotten, not deleted again.
        FakeNode* gone = static_cast<FakeNode*>(items.GetItem(0)->Node());
        // This item is added after SetNode, so it also gets a child under root.
        items.Add();
        // The node is marked deleted as the tree would mark it after removing it. After forgetNode
        // the item must not call Delete on it, or check() would fail when items goes out of scope.
        gone->deleted = true;
        items.GetItem(0)->forgetNode(gone);
    }
    // Both children are gone: the forgotten one was marked by hand, and the second was deleted
    // with its item.
    EXPECT_TRUE(root->children().empty());
    EXPECT_FALSE(root->deleted);
    // Row 0 outlives the collection, so its data pointer must have been cleared when the item was
    // freed.
    EXPECT_EQ(rows.rows[0]->data, nullptr);
}

// AssignTo copies every field set here and pushes the name onto the node the target already has.
TEST(Collection, UpdateItemsCopyAndCount) {
    FakeTree tree;
    TUpdateItem source;
    source.SetName("n");
    source.SetEnable(false);
    source.SetUrl("http://u");
    source.SetCode("ABC");
    source.SetZip(true);
    source.SetFileName("f.dll");
    source.SetPath("$sub");
    source.SetDownKind(dkFtp);
    source.SetDownType(dtDownIfNeed);
    TUpdateItem target;
    FakeNode* node = tree.root();
    target.SetNode(node);
    source.AssignTo(target);
    EXPECT_EQ(target.Name(), "n");
    EXPECT_EQ(node->text, "n");
    EXPECT_FALSE(target.Enable());
    EXPECT_EQ(target.Url(), "http://u");
    EXPECT_EQ(target.Code(), "ABC");
    EXPECT_TRUE(target.Zip());
    EXPECT_EQ(target.FileName(), "f.dll");
    EXPECT_EQ(target.Path(), "$sub");
    EXPECT_EQ(target.DownKind(), dkFtp);
    EXPECT_EQ(target.DownType(), dtDownIfNeed);

    ModelFixture m;
    EXPECT_EQ(m.info.UpdateItems().Owner(), &m.info);
    // Seven items are added: one system, two background, three download-if-needed, and one raw
    // value 7 that matches none of these constants. GetFileCount counts all seven, while each
    // typed count skips the value 7.
    for (TutDownType type : {dtSystem, dtBackground, dtBackground, dtDownIfNeed, dtDownIfNeed,
                             dtDownIfNeed, static_cast<TutDownType>(7)})
        m.info.UpdateItems().Add()->SetDownType(type);
    EXPECT_EQ(m.info.GetFileCount(), 7);
    EXPECT_EQ(m.info.GetSysFileCount(), 1);
    EXPECT_EQ(m.info.GetBgFileCount(), 2);
    EXPECT_EQ(m.info.GetDownIfNeedFileCount(), 3);
}

// Clear empties both lists and resets the display flags shown here, but leaves FFirstDir as it
// was; FMaxClient reads 3 afterwards.
TEST(ServerInfo, ClearResetsTheListsAndDisplayValuesOnly) {
    ModelFixture m;
    m.info.UpdateItems().Add();
    m.info.ServerList().Add();
    m.info.FClassicsUI = false;
    m.info.FFullScreen = true;
    m.info.FVBlank = false;
    m.info.FDo3D = false;
    m.info.FDisplaySize = ds800;
    m.info.FEnabledMini = true;
    m.info.FFirstDir = "kept";
    m.info.Clear();
    EXPECT_EQ(m.info.GetFileCount(), 0);
    EXPECT_EQ(m.info.ServerList().Count(), 0);
    EXPECT_TRUE(m.info.FClassicsUI);
    EXPECT_FALSE(m.info.FFullScreen);
    EXPECT_TRUE(m.info.FVBlank);
    EXPECT_TRUE(m.info.FDo3D);
    EXPECT_EQ(m.info.FDisplaySize, ds1024);
    EXPECT_FALSE(m.info.FEnabledMini);
    EXPECT_EQ(m.info.FFirstDir, "kept");
    EXPECT_EQ(m.info.FMaxClient, 3);

    m.info.SetResFolder("res\\");
    EXPECT_EQ(m.info.FResFolder, "res\\");
    // An empty resource folder falls back to a default folder name.
    m.info.SetResFolder("");
    EXPECT_EQ(m.info.FResFolder, "QorResource\\");
}
