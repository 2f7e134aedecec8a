// The window as the server browser and the probe see it: the server trees and drop-downs, the
// embedded browsers and web-address buttons the fill refreshes, the resolution box, the client
// switch and the sign-in buttons. The window side implements it over its controls; tests and
// qorpack fake it.
#pragma once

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
    // The data object the row was added with; none for group rows.
    virtual TuCollectionItem* DataOf(const ITreeNode* row) const = 0;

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

// An embedded browser (TuWebBrowser).
class IWebBrowser {
public:
    // No script error dialogs, no new windows.
    virtual void SetSilent() = 0;
    // Its own page address from the skin.
    virtual QString FOpenUrl() const = 0;
    virtual void Navigate(const QString& url) = 0;

protected:
    ~IWebBrowser() = default;
};

// A web-address button (TuURLButton).
class IUrlButton {
public:
    virtual QString FURL() const = 0;
    virtual void SetEnabled(bool enabled) = 0;

protected:
    ~IUrlButton() = default;
};

// The resolution box (the window's ResolutionCombobox).
class IResolutionBox {
public:
    virtual QStringList Items() const = 0;
    // Selects an item without running the change handler.
    virtual void SetItemIndex(int index) = 0;

protected:
    ~IResolutionBox() = default;
};

// The client switch (the window's PcSwitch). Its click handler is ServerProbe::PcSwitchClick,
// which the window calls when the player clicks; SetOn changes the state without it.
class IClientSwitch {
public:
    virtual bool IsOn() const = 0;
    virtual void SetOn(bool on) = 0;
    virtual void SetVisible(bool visible) = 0;

protected:
    ~IClientSwitch() = default;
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
    virtual QList<IWebBrowser*> WebBrowsers() = 0;
    virtual QList<IUrlButton*> UrlButtons() = 0;
    // None when the window has no such control.
    virtual IResolutionBox* ResolutionCombobox() = 0;
    virtual IClientSwitch* PcSwitch() = 0;
    // The window has the box that asks to remember the password (check1).
    virtual bool HasRememberBox() const = 0;
    // The start, password-recovery, registration and password-change buttons.
    virtual void EnableLoginButtons(bool enabled) = 0;

protected:
    ~IServerBrowserView() = default;
};

} // namespace qor
