// The server trees and drop-downs of the main window, the port of the server browser alone; the
// window's other controls the directory uses come through the common ports (launcher_view.h).
// The window side implements it over its controls; tests and qorpack fake it.
#pragma once

#include "common/launcher_view.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qor {

class ITreeNode;
class TuCollectionItem;
class TServerItem;

// A server tree (TuTreeView).
class IServerTree {
public:
    // Repainting is suspended between the two; a fill of any size happens in one bracket.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Deletes every row.
    virtual void Clear() = 0;
    virtual bool IsEmpty() const = 0;
    // The images of the tree's image list; 0 when it has none.
    virtual int ImageCount() const = 0;
    // A new top-level row.
    virtual ITreeNode* AddTopLevel(const QString& text) = 0;
    // Expands a row with all its children, or collapses it.
    virtual void Expand(ITreeNode* row) = 0;
    virtual void Collapse(ITreeNode* row) = 0;
    // Scrolls the row to the top of the tree.
    virtual void SetTopItem(ITreeNode* row) = 0;
    // Selects the row; a row of another tree is ignored. The selection guard
    // (ServerBrowser::allowSelectionChange) is the flow's to check, not the tree's.
    virtual void Select(ITreeNode* row) = 0;

protected:
    ~IServerTree() = default;
};

// One entry of a server drop-down: its text and its server (none for the first entry).
struct ServerComboEntry {
    QString text;
    TServerItem* server = nullptr;
};

// A server drop-down (TuServerCombobox).
class IServerCombobox {
public:
    // Replaces every entry at once.
    virtual void SetEntries(const QList<ServerComboEntry>& entries) = 0;
    virtual int Count() const = 0;
    // The server of entry `index`; none for the first entry or an index out of range.
    virtual TServerItem* ObjectAt(int index) const = 0;
    // Selects an entry without running the change handler; -1 selects none.
    virtual void SetItemIndex(int index) = 0;

protected:
    ~IServerCombobox() = default;
};

// A server tree or a server drop-down, whichever the window holds at that place.
struct ServerControl {
    IServerTree* tree = nullptr;
    IServerCombobox* combo = nullptr;
};

class IServerBrowserView {
public:
    // The server trees and drop-downs, in the order in which the window holds them.
    virtual QList<ServerControl> ServerControls() = 0;
    // The data object a row of any server tree was added with; none for group rows.
    virtual TuCollectionItem* DataOf(const ITreeNode* row) const = 0;

protected:
    ~IServerBrowserView() = default;
};

// The parts of the main window the browser and the probe use: the server trees and drop-downs,
// and of the window's common ports the sign-in buttons, the remember box (its presence decides
// the default selection), the resolution box, the client switch and the web pages.
struct DirectoryWindow {
    IServerBrowserView& servers;
    ILoginButtons& loginButtons;
    IAccountView& account;
    ISettingsBoxes& settingsBoxes;
    IClientSwitchView& clientSwitch;
    IWebPagesView& webPages;
};

} // namespace qor
