/*
 * Drives ServerBrowser through DirectoryRig. Servers are added to the rig's TServerInfo, and
 * ShowServerList fills the tree, the drop-down and the window. The checks then read back the rows,
 * images, default selection, status lines and the directory state the browser writes. Later calls
 * test clicks, the combo and the connect-node timer against that filled state, some with the
 * start-up check flag raised.
 */
#include "directory_rig.h"

#include "common/texts.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Appends a server whose host is built from srvid, with port 7000, proxy port -1, image 1 and
// state 2 unless another is given.
TServerItem& addServer(TServerInfo& info, const QString& group, const QString& name,
                       const QString& srvid, qint32 state = 2) {
    TServerItem& server = *info.ServerList().Add();
    server.FGroupName = group;
    server.FDisplayName = name;
    server.Fsrvid = srvid;
    server.FState = state;
    server.FHost = QStringLiteral("s%1-root").arg(srvid);
    server.FPort = 7000;
    server.FProxyport = -1;
    server.SetImageIndex(1);
    return server;
}

} // namespace

TEST(ServerBrowser, GroupsInListOrderWithStateSuffixes) {
    DirectoryRig rig;
    FakeTree& tree = rig.view.addTree(2);
    addServer(rig.info, "A", "一区", "1", 1);
    addServer(rig.info, "B", "二区", "2", 4);
    addServer(rig.info, "A", "三区", "3", 7);
    // A hidden group is shown without its hyphen and collapsed; a later group of the same name
    // in another case joins its row and, having no hyphen, expands it.
    addServer(rig.info, "-Old", "老一区", "4", 3);
    addServer(rig.info, "-Gone", "旧区", "5");
    addServer(rig.info, "old", "老二区", "6", 2);

    rig.browser.ShowServerList();

    // Groups appear in the order they are first seen, so A gathers servers 1 and 3. States 1, 2, 3
    // and 4 add 新服, 畅通, 爆满 and 维护; state 7 adds nothing.
    EXPECT_EQ(tree.lines(),
              (QStringList{"+A", "  一区-新服", "  三区", "+B", "  二区-维护", "+Old",
                           "  老一区-爆满", "  老二区-畅通", "-Gone", "  旧区-畅通"}));
    // Images: 0 for groups, the server's own when the image list holds it.
    EXPECT_EQ(tree.roots[0]->image, 0);
    EXPECT_EQ(tree.roots[0]->children[0]->image, 1);
    // Each server row carries a pointer to its TServerItem as its data.
    EXPECT_EQ(tree.roots[0]->children[0]->data, rig.info.ServerList().GetItem(0));
    EXPECT_TRUE(rig.window.loginButtonsEnabled);

    // One image: no server row takes image 1; no image list: no group takes image 0.
    rig.view.trees[0]->images = 1;
    rig.browser.ShowServerList();
    EXPECT_EQ(tree.roots[0]->image, 0);
    EXPECT_EQ(tree.roots[0]->children[0]->image, -1);
    rig.view.trees[0]->images = 0;
    rig.browser.ShowServerList();
    EXPECT_EQ(tree.roots[0]->image, -1);
}

TEST(ServerBrowser, FillsTenThousandServersInOneUpdateBracket) {
    DirectoryRig rig;
    FakeTree& tree = rig.view.addTree();
    // 100 groups of 100 servers each, so a fill makes 10000 server rows and 100 group rows.
    for (int i = 0; i < 10000; ++i)
        addServer(rig.info, QStringLiteral("G%1").arg(i % 100), QStringLiteral("S%1").arg(i),
                  QString::number(i + 1));
    rig.browser.ShowServerList();
    rig.browser.ShowServerList();
    // Two fills still give 10100 rows and two update brackets, so the second fill replaces the
    // first and every change happens inside a bracket.
    EXPECT_EQ(tree.rowCount(), 10100);
    EXPECT_EQ(tree.brackets, 2);
    EXPECT_EQ(tree.changesOutsideUpdate, 0);
}

TEST(ServerBrowser, DefaultSelectionRules) {
    struct Case {
        const char* name;
        bool rememberBox;
        QString gSrvid;
        qint32 selectedId;
        QString selected; // the selected row's text
        QString top;      // the group row scrolled to the top
        bool playerNode;  // the selection is the chosen server (the one the timer probes)
    };
    // With the remember box, the remembered gSrvid chooses the server; without it, the selected id
    // does. An empty id or id 0 takes the first server, and srvid "x7" never matches 7. The group
    // row of the selection is scrolled to the top, and playerNode is set only when a row is
    // selected.
    const Case cases[] = {
        {"box, remembered id", true, "3", 0, "三区-畅通", "B", true},
        {"box, nothing remembered: the first server", true, "", 3, "一区-畅通", "A", true},
        {"box, a remembered id nobody has", true, "99", 0, "", "", false},
        {"no box, selected id", false, "1", 3, "三区-畅通", "B", true},
        {"no box, selected id 0: the first server", false, "3", 0, "一区-畅通", "A", true},
        {"no box, an id nobody has", false, "", 99, "", "", false},
        {"no box, an id that is no number never matches", false, "", 7, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryRig rig;
        FakeTree& tree = rig.view.addTree();
        rig.window.rememberBox = c.rememberBox;
        rig.state.directory.link.gSrvid = c.gSrvid;
        rig.values.selectedId = c.selectedId;
        addServer(rig.info, "A", "一区", "1");
        addServer(rig.info, "A", "二区", "x7");
        addServer(rig.info, "B", "三区", "3");
        rig.browser.ShowServerList();
        EXPECT_EQ(tree.selectedText(), c.selected);
        EXPECT_EQ(tree.topText(), c.top);
        EXPECT_EQ(rig.state.directory.link.playerNode != nullptr, c.playerNode);
    }
}

TEST(ServerBrowser, SelectionWaitsForTheStartUpChecks) {
    DirectoryRig rig;
    FakeTree& tree = rig.view.addTree();
    rig.values.selectedId = 2;
    addServer(rig.info, "A", "一区", "1");
    addServer(rig.info, "A", "二区", "2");
    rig.values.atCheckVer = true;
    rig.browser.ShowServerList();
    // While the start-up checks run, nothing is selected. SelectServerNode selects the server once
    // they are done.
    EXPECT_FALSE(rig.browser.allowSelectionChange());
    EXPECT_EQ(tree.selected, nullptr);

    rig.values.atCheckVer = false;
    rig.browser.SelectServerNode();
    EXPECT_EQ(tree.selectedText(), "二区-畅通");
}

TEST(ServerBrowser, DropDownsWebPagesAndResolution) {
    DirectoryRig rig;
    FakeCombo& combo = rig.view.addCombo();
    rig.window.urlButtons = {"http://pay.example/", ""};
    rig.window.urlButtonsEnabled = {false, true};
    rig.window.resolutionItems = {"1280x800", "1920x1080", "1024x768", "800x600"};
    addServer(rig.info, "A", "一区", "1", 1);
    addServer(rig.info, "B", "二区", "2");

    rig.values.resolution = "1024x768";
    rig.browser.ShowServerList();
    // The prompt entry sits at index 0 with no object, and the servers follow in list order.
    EXPECT_EQ(combo.texts(), (QStringList{texts::kComboPrompt.toString(), "一区", "二区"}));
    EXPECT_EQ(combo.ObjectAt(0), nullptr);
    EXPECT_EQ(combo.ObjectAt(2), rig.info.ServerList().GetItem(1));
    EXPECT_EQ(rig.state.directory.IDentifyConnect, "com");
    EXPECT_EQ(rig.window.browserPagesShown, 1);
    // A button with a URL becomes enabled and one with an empty URL becomes disabled, whatever
    // each was before.
    EXPECT_EQ(rig.window.urlButtonsEnabled, (QList<bool>{true, false}));
    // The resolution remembered with the account wins over the settings' one; none matching
    // leaves the box as it was.
    EXPECT_EQ(rig.window.resolutionSelected, 2);
    rig.state.directory.link.ResolutionRatio = "800x600";
    rig.browser.ShowServerList();
    EXPECT_EQ(rig.window.resolutionSelected, 3);
    rig.state.directory.link.ResolutionRatio = "640x480";
    rig.browser.ShowServerList();
    EXPECT_EQ(rig.window.resolutionSelected, 3);
}

TEST(ServerBrowser, AnEmptyListEndsTheFillAtTheTree) {
    DirectoryRig rig;
    FakeTree& tree = rig.view.addTree();
    FakeCombo& combo = rig.view.addCombo();
    rig.window.resolutionItems = {"1024x768", "800x600"};
    rig.values.resolution = "800x600";
    combo.entries = {{"old entry", nullptr}};
    rig.browser.ShowServerList();
    // An empty list stops the fill after the tree: login is disabled, the combo keeps its old
    // entry, the resolution is not set and IDentifyConnect stays empty.
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_FALSE(rig.window.loginButtonsEnabled);
    EXPECT_EQ(combo.texts(), QStringList{"old entry"});
    EXPECT_EQ(rig.window.resolutionSelected, -1);
    EXPECT_TRUE(rig.state.directory.IDentifyConnect.isEmpty());
}

TEST(ServerBrowser, ChoicesWithoutAServerAskForOne) {
    DirectoryRig rig;
    FakeTree& tree = rig.view.addTree();
    FakeCombo& combo = rig.view.addCombo();
    addServer(rig.info, "A", "一区", "1");
    rig.browser.ShowServerList();

    // Choosing the prompt keeps index 0, stores 0 in comBoxInfo and prints kChooseServer as a
    // warning.
    rig.browser.ServerComboboxChange(0); // the prompt entry
    EXPECT_EQ(combo.index, 0);
    EXPECT_EQ(rig.state.directory.link.comBoxInfo, 0);
    EXPECT_EQ(rig.status.last(), texts::kChooseServer);
    EXPECT_EQ(rig.status.lastType(), mtWaringin);

    rig.status.lines.clear();
    // A group row asks for a server once, and a null row prints nothing.
    rig.browser.TreeMouseDown(tree.roots[0].get()); // a group row
    EXPECT_EQ(rig.status.texts(), QStringList{texts::kChooseServer.toString()});
    rig.status.lines.clear();
    rig.browser.TreeMouseDown(nullptr);
    EXPECT_TRUE(rig.status.lines.isEmpty());

    // A row left from a list the model no longer holds is no server.
    ITreeNode* row = tree.roots[0]->children[0].get();
    rig.info.Clear();
    rig.browser.TreeMouseDown(row);
    EXPECT_EQ(rig.status.last(), texts::kChooseServer);
    // A row whose server has left the model only asks for a server, so no connection is attempted.
    EXPECT_EQ(rig.socket.state(), QAbstractSocket::UnconnectedState);

    // The drop-down does nothing until the start-up checks are done.
    rig.status.lines.clear();
    rig.values.atCheckVer = true;
    rig.browser.ServerComboboxChange(1);
    EXPECT_TRUE(rig.status.lines.isEmpty());
}

TEST(ServerBrowser, TheConnectNodeTimerSetsTheClientSwitchFromTheFlag) {
    DirectoryRig rig;
    rig.window.clientSwitch = true;
    rig.state.directory.cocosClientMode = true;
    // The switch follows cocosClientMode. When its state changes, SrvCoCosPc is set to 3, and an
    // unchanged state leaves SrvCoCosPc alone.
    rig.browser.ConnectNodeTimer();
    EXPECT_TRUE(rig.window.clientSwitchState);
    // A change of state is a click: the player's choice is recorded with it; no change, no
    // click.
    EXPECT_EQ(rig.state.directory.link.SrvCoCosPc, 3);
    rig.state.directory.link.SrvCoCosPc = 0;
    rig.browser.ConnectNodeTimer();
    EXPECT_EQ(rig.state.directory.link.SrvCoCosPc, 0);
}
