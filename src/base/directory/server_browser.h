// The server browser: fills the window's server trees and drop-downs from the model, chooses
// the server selected when a list is shown, and turns the player's clicks and choices into
// probes.
#pragma once

#include "directory/server_browser_view.h"

#include <QHash>

namespace qor {

class ILauncherValues;
class ITreeNode;
class ServerProbe;
class TServerInfo;
struct DirectoryState;

class ServerBrowser {
public:
    // The delay of the connect-node timer, which probes the selected server once.
    static constexpr int kConnectNodeDelayMs = 100;

    ServerBrowser(DirectoryState& state, const TServerInfo& info, DirectoryWindow window,
                  ILauncherValues& values, ServerProbe& probe);
    ServerBrowser(const ServerBrowser&) = delete;
    ServerBrowser& operator=(const ServerBrowser&) = delete;

    // The fill: refreshes the embedded browsers and web-address buttons, rebuilds every server
    // tree and drop-down in window order, selects the default server and the resolution item.
    // A tree of any size is filled inside one update bracket.
    void ShowServerList();

    // A tree's mouse-down handler with the row under the mouse (none: nothing happens).
    void TreeMouseDown(ITreeNode* row);
    // The tree's selection-change handler: nothing to do.
    void TreeChangeNode() {}
    // The selection guard: the trees refuse selection changes until the start-up tick has
    // finished its checks.
    bool allowSelectionChange() const;
    // The drop-down's change handler with the chosen entry.
    void ServerComboboxChange(int index);
    // The connect-node timer's handler (its owner runs it once, 100 ms after the list arrived):
    // probes the selected tree row or drop-down entry and sets the client switch from the
    // client mode flag.
    void ConnectNodeTimer();
    // Selects the selected server's row in every tree (the end of the start-up tick).
    void SelectServerNode();

private:
    // False when the tree stayed empty: the fill ends there.
    bool fillTree(IServerTree& tree);
    void fillCombo(IServerCombobox& combo);
    void selectResolution(const QString& ratio);
    // The group row named `name` (ASCII letters in any case), made when there is none.
    ITreeNode* FindGroupNode(IServerTree& tree, const QString& name, int images);
    void select(IServerTree& tree, ITreeNode* row);

    DirectoryState& state_;
    const TServerInfo& info_;
    DirectoryWindow window_;
    ILauncherValues& values_;
    ServerProbe& probe_;
    // The group rows of the tree being filled, by their name in ASCII lower case.
    QHash<QString, ITreeNode*> groupRows_;
};

} // namespace qor
