/*
 * Fills the main window's server trees and drop-downs from the model's server list, and turns tree
 * clicks, drop-down changes and the connect-node tick into calls on the probe. ShowServerList
 * walks the window's controls in order. A tree is rebuilt under group rows keyed without regard to
 * ASCII case, and its default row is stored as the link's playerNode. A drop-down gets a prompt
 * entry followed by every server, and switches the shared connect mode to "com". ConnectNodeTimer
 * later reads that mode to probe either playerNode or the remembered drop-down index. Every
 * programmatic tree selection passes the guard that holds selections while the start-up check
 * runs.
 */
#include "directory/server_browser.h"

#include "common/texts.h"
#include "directory/directory_state.h"
#include "directory/launcher_values.h"
#include "directory/server_lookup.h"
#include "directory/server_probe.h"
#include "model/t_server_info.h"
#include "model/view_mirror.h"

#include <utility>
#include <vector>

namespace qor {

namespace {

// Only A to Z change, so group keys do not depend on locale case rules; every other character,
// accented letters included, is kept as it is.
QString asciiLower(const QString& text) {
    QString lower = text;
    for (QChar& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return lower;
}

// A group whose name starts with a minus sign is listed without that sign, and its row ends
// collapsed.
bool hidden(const QString& groupName) {
    return groupName.startsWith(u'-');
}

} // namespace

ServerBrowser::ServerBrowser(DirectoryState& state, const TServerInfo& info, DirectoryWindow window,
                             ILauncherValues& values, ServerProbe& probe)
    : state_(state), info_(info), window_(window), values_(values), probe_(probe) {}

void ServerBrowser::ShowServerList() {
    window_.webPages.showBrowserPages();
    const QStringList addresses = window_.webPages.urlButtonAddresses();
    for (qsizetype i = 0; i < addresses.size(); ++i)
        window_.webPages.setUrlButtonEnabled(int(i), !addresses[i].isEmpty());

    const QString ratio = state_.link.ResolutionRatio;
    for (const ServerControl& control : window_.servers.ServerControls()) {
        if (control.tree) {
            // An empty tree ends the whole fill: later controls stay as they were and no
            // resolution item is selected.
            if (!fillTree(*control.tree))
                return;
        } else if (control.combo) {
            // Each drop-down sets the mode ConnectNodeTimer reads, so a window holding one probes
            // through the remembered drop-down index rather than the tree row.
            state_.IDentifyConnect = QStringLiteral("com");
            fillCombo(*control.combo);
        }
    }
    selectResolution(ratio);
}

// Rebuilds the tree from scratch. The player node and the group-row map are reset first, because
// both would otherwise point at rows that Clear has deleted.
bool ServerBrowser::fillTree(IServerTree& tree) {
    tree.BeginUpdate();
    tree.Clear();
    state_.link.playerNode = nullptr;
    groupRows_.clear();

    const int images = tree.ImageCount();
    const bool remembering = window_.account.hasRememberBox();
    const QString gSrvid = state_.link.gSrvid;
    const qint32 selectedId = values_.selectedServerId();
    // With the remember box, the account's remembered id decides; otherwise the settings file's id
    // does. When that source has none (empty text or id 0), the first server becomes the default.
    const bool noDefault = remembering ? gSrvid.isEmpty() : selectedId == 0;
    // Each group row ends expanded or collapsed as the last server added to it says; setting
    // it once after the loop keeps the fill linear.
    std::vector<std::pair<ITreeNode*, bool>> expansion;
    QHash<ITreeNode*, qsizetype> expansionIndex;

    const TServerList& servers = info_.ServerList();
    QString previousGroup;
    ITreeNode* groupRow = nullptr;
    ITreeNode* candidate = nullptr;
    ITreeNode* topRow = nullptr;
    for (qsizetype i = 0; i < servers.Count(); ++i) {
        TServerItem* server = servers.GetItem(i);
        const QString& group = server->FGroupName;
        // Consecutive servers of one group reuse the row without a hash lookup. A group that
        // returns after another is found again through FindGroupNode, so it never gets a second
        // row. A hidden and a visible group of the same name, such as "-Test" and "test", share
        // one row.
        if (!groupRow || group != previousGroup)
            groupRow = FindGroupNode(tree, hidden(group) ? group.mid(1) : group, images);
        previousGroup = group;

        ITreeNode* row = groupRow->AddChild(server->FDisplayName + GetStateText(*server), server);
        // An image index outside the tree's image list leaves the row with its default images.
        if (server->ImageIndex() >= 0 && server->ImageIndex() < images) {
            row->SetImageIndex(server->ImageIndex());
            row->SetSelectedIndex(server->ImageIndex());
        }
        const auto known = expansionIndex.constFind(groupRow);
        if (known == expansionIndex.cend()) {
            expansionIndex.insert(groupRow, qsizetype(expansion.size()));
            expansion.emplace_back(groupRow, !hidden(group));
        } else {
            expansion[size_t(*known)].second = !hidden(group);
        }

        // The remembered account's server, else the settings file's; without one the first row.
        // The row shown selected is the chosen server, which the timer probes (playerNode).
        const bool remembered =
            remembering ? gSrvid == server->Fsrvid : decimalServerId(server->Fsrvid) == selectedId;
        // A later match replaces an earlier one, so with duplicate ids the last matching row wins.
        // An id that is not a number gives none, which never equals selectedId. A default that
        // matches nothing leaves candidate and playerNode null, and no row is selected.
        if ((!noDefault && remembered) || (noDefault && !candidate)) {
            state_.link.playerNode = candidate = row;
            topRow = groupRow;
        }
    }
    for (const auto& [row, expanded] : expansion) {
        if (expanded)
            tree.Expand(row);
        else
            tree.Collapse(row);
    }
    tree.EndUpdate();
    // An empty server list leaves the sign-in buttons as they were and tells ShowServerList to
    // stop.
    if (tree.IsEmpty())
        return false;

    window_.loginButtons.setLoginButtonsEnabled(true);
    if (candidate) {
        // The default's group row is scrolled to the top so its heading shows above the chosen
        // row.
        tree.SetTopItem(topRow);
        select(tree, candidate);
    }
    return true;
}

// The first spelling seen names the row; later names that differ only in ASCII case reuse it. The
// group image, index 0, is set only when the list has images.
ITreeNode* ServerBrowser::FindGroupNode(IServerTree& tree, const QString& name, int images) {
    const QString key = asciiLower(name);
    if (ITreeNode* row = groupRows_.value(key))
        return row;
    ITreeNode* row = tree.AddTopLevel(name);
    if (images > 0) {
        row->SetImageIndex(0);
        row->SetSelectedIndex(0);
    }
    groupRows_.insert(key, row);
    return row;
}

// Entry 0 is the prompt with no server, so entry i + 1 holds server i, and choosing the prompt
// makes the probe ask for a server.
void ServerBrowser::fillCombo(IServerCombobox& combo) {
    const TServerList& servers = info_.ServerList();
    QList<ServerComboEntry> entries;
    entries.reserve(servers.Count() + 1);
    entries.append({texts::kComboPrompt.toString(), nullptr});
    for (qsizetype i = 0; i < servers.Count(); ++i) {
        TServerItem* server = servers.GetItem(i);
        entries.append({server->FDisplayName, server});
    }
    combo.SetEntries(entries);
}

void ServerBrowser::selectResolution(const QString& ratio) {
    // The first item of that text; a box without one stays as it was.
    if (window_.settingsBoxes.hasResolutionCombobox())
        window_.settingsBoxes.selectResolutionText(ratio.isEmpty() ? values_.g_sResolution()
                                                                   : ratio);
}

// While FAtCheckVer holds, select() changes nothing; SelectServerNode repeats the selection
// afterwards.
bool ServerBrowser::allowSelectionChange() const {
    return !values_.FAtCheckVer();
}

void ServerBrowser::select(IServerTree& tree, ITreeNode* row) {
    if (allowSelectionChange())
        tree.Select(row);
}

// A group row carries no server data, so liveServer returns none and the probe shows the
// choose-a-server message instead of connecting. The same happens for a row whose server the model
// no longer holds.
void ServerBrowser::TreeMouseDown(ITreeNode* row) {
    if (!row)
        return;
    probe_.ConnectServer(liveServer(info_.ServerList(), window_.servers.DataOf(row)));
}

void ServerBrowser::ServerComboboxChange(int index) {
    probe_.SelectComboServer(index);
}

// Compares against the same "com" text ShowServerList stores. A null playerNode (an empty list or
// an unmatched default) makes TreeMouseDown do nothing.
void ServerBrowser::ConnectNodeTimer() {
    if (state_.IDentifyConnect != u"com") {
        TreeMouseDown(state_.link.playerNode);
    } else {
        probe_.SelectComboServer(state_.link.comBoxInfo);
    }
    if (window_.clientSwitch.hasClientSwitch())
        probe_.setClientSwitch(state_.cocosClientMode);
}

// The guarded selection is tried in every tree; only the tree owning the row takes it, since
// Select ignores rows of other trees.
void ServerBrowser::SelectServerNode() {
    if (!state_.link.playerNode)
        return;
    for (const ServerControl& control : window_.servers.ServerControls())
        if (control.tree)
            select(*control.tree, state_.link.playerNode);
}

} // namespace qor
