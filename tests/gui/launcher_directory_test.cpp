// The launcher's window against qordev's live directory, offscreen: the start-up retrieval fills
// the real tree and drop-down, the default server is probed and its challenge answered.
#include "app/client_directory.h"
#include "common/texts.h"
#include "controls/tu_combobox.h"
#include "controls/tu_image_button.h"
#include "controls/tu_lable.h"
#include "controls/tu_tree_view.h"
#include "directory/server_probe.h"
#include "forms/tree_colours.h"

#include "live_launcher.h"
#include "qstring_printer.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// The text colours serverTreeRowLook gives to group rows, active-server rows and inactive-server
// rows.
const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

// "Group" per group row, "  server" per server row, with each row's text colour.
QStringList treeLines(const TuTreeView& tree) {
    // Turns a row's unselected text colour into a word. Any colour other than yellow or green,
    // including no colour at all, reads as red.
    const auto colour = [](const TuTreeNode& node) {
        const TreeRowLook look = serverTreeRowLook(node, false);
        return look.text == kYellow ? "yellow" : look.text == kGreen ? "green" : "red";
    };
    QStringList lines;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const TuTreeNode* group = tree.topLevelNode(i);
        // A group line starts with + when the group is expanded and - when it is collapsed, so
        // expansion is part of the compared list.
        lines << QStringLiteral("%1%2 %3").arg(group->isExpanded() ? "+" : "-", group->Text(),
                                               colour(*group));
        for (int j = 0; j < group->childCount(); ++j)
            lines << QStringLiteral("  %1 %2").arg(group->Child(j)->Text(),
                                                   colour(*group->Child(j)));
    }
    return lines;
}

// Collects srvid:outcome for each challenge event that QordevRunner recorded, in request order. A
// test can wait on the count and then compare the whole sequence.
QStringList challengeOutcomes(const QordevRunner& dev) {
    QStringList outcomes;
    for (const QJsonObject& entry : dev.requests())
        if (entry["event"] == "challenge")
            outcomes << entry["srvid"].toString() + ":" + entry["outcome"].toString();
    return outcomes;
}

} // namespace

// With server 101 saved as the default, start-up must fill the tree, probe 101 and answer its
// challenge correctly. A later click on another row must probe that server in turn.
TEST(LauncherDirectory, ShowsProbesAndAnswersTheDefaultServer) {
    QordevRunner dev;
    Launcher launcher(dev, skinObject("Tree", "TuTreeView") + skinObject("Status", "TuInfLable") +
                               skinObject("Start", "TuStartBtton") +
                               skinObject("Register", "TuRegisterButton"));
    // The settings file's default server.
    launcher.state.selectedServerId = 101;
    launcher.open();
    auto* tree = launcher.control<TuTreeView>("Tree");
    ASSERT_TRUE(tree);

    const QString good = texts::kServerGood.toString();
    // Retrieval and probing run asynchronously after open, so the status label is polled with
    // generous timeouts for a live directory.
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.status() == good; }, 15000))
        << launcher.status().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return challengeOutcomes(dev).size() == 1; }, 5000));
    // Start-up challenged only the default server, 101, and its answer was correct.
    EXPECT_EQ(challengeOutcomes(dev), QStringList{"101:correct"});

    // The hyphen group is shown without its hyphen and collapsed; the state-5 server is hidden
    // from a player outside the whitelist.
    EXPECT_EQ(treeLines(*tree),
              (QStringList{"+双线推荐 yellow", "  青云一区-畅通 green", "  青云二区-新服 green",
                           "+电信专区 yellow", "  紫霞一区-爆满 green", "  碧水二区-维护 green",
                           "-怀旧区 yellow", "  怀旧一区-畅通 green"}));
    ASSERT_TRUE(tree->selectedNode());
    EXPECT_EQ(tree->selectedNode()->Text(), "青云一区-畅通");
    // The selected default row must get the red selected background, which only coloured server
    // rows take.
    EXPECT_EQ(serverTreeRowLook(*tree->selectedNode(), true).selectedBackground, kRed);
    // The stored title is the row text without the status after the hyphen: 青云一区-畅通 is stored as
    // 青云一区.
    EXPECT_EQ(launcher.state.directory.selected.title, "青云一区");
    for (const char* button : {"Start", "Register"})
        EXPECT_TRUE(launcher.control<QWidget>(button)->isEnabled()) << button;

    // A click on another row probes that server: the protected address through its proxy port.
    TuTreeNode* protectedRow = tree->topLevelNode(1)->Child(0);
    // The click goes to the viewport at the row's centre. An empty rectangle would mean the row is
    // not laid out.
    const QRect row = tree->visualItemRect(protectedRow);
    ASSERT_FALSE(row.isEmpty());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return challengeOutcomes(dev).size() == 2; }, 10000));
    EXPECT_EQ(challengeOutcomes(dev), (QStringList{"101:correct", "201:correct"}));
    // Clicking the first server of the second group selects it, challenges server 201, and stores
    // its title.
    EXPECT_EQ(launcher.state.directory.selected.title, "紫霞一区");
    EXPECT_TRUE(QTest::qWaitFor([&] { return launcher.status() == good; }, 5000));
    EXPECT_EQ(tree->selectedNode(), protectedRow);
}

// Without a saved default, nothing is probed until a server is chosen. The drop-down lists a
// prompt followed by the server titles in directory order.
TEST(LauncherDirectory, DropDownListsTheServersAndProbesTheChosenOne) {
    QordevRunner dev;
    Launcher launcher(dev, skinObject("Servers", "TuServerCombobox") +
                               skinObject("Status", "TuInfLable") +
                               skinObject("Start", "TuStartBtton"));
    launcher.open();
    auto* servers = launcher.control<TuServerCombobox>("Servers");
    ASSERT_TRUE(servers);
    // Nothing is chosen yet: the connect-node timer asks for a server.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return launcher.status() == texts::kChooseServer.toString(); }, 15000))
        << launcher.status().toStdString();
    QStringList entries;
    for (int i = 0; i < servers->count(); ++i)
        entries << servers->itemText(i);
    EXPECT_EQ(entries, (QStringList{texts::kComboPrompt.toString(), "青云一区", "青云二区",
                                    "紫霞一区", "碧水二区", "怀旧一区"}));

    // The drop-down has no maintenance refusal.
    emit servers->activated(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return challengeOutcomes(dev).size() == 1; }, 10000));
    EXPECT_EQ(challengeOutcomes(dev), QStringList{"202:correct"});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return launcher.status() == texts::kServerGood.toString(); }, 5000));
    // After the probe the drop-down keeps the chosen entry, and the start button is enabled.
    EXPECT_EQ(servers->currentIndex(), 4);
    EXPECT_TRUE(launcher.control<QWidget>("Start")->isEnabled());
}
