// What the flows read and set on the skinned main window, as narrow ports. A skin may lack any
// control: every accessor copes (a read gives the empty value, a write does nothing), and the
// has* questions tell a flow that must decide by the control's presence. The launcher's main
// window implements all of them; tests and qorpack fake the ones a flow takes.
//
// "Every box" methods act on every control of that class on the window, in component order;
// the other methods act on the one control the skin load kept for the application object (the
// last of its class).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace qor {

// The status labels.
class IStatusLabels {
public:
    // Colour (0xRRGGBB; none keeps each label's colour) and text of every status label.
    virtual void setStatusText(std::optional<quint32> rgb, const QString& text) = 0;

protected:
    ~IStatusLabels() = default;
};

// The account edit, the password edit, the account drop-down and the remember-password box.
class IAccountView {
public:
    // How the account drop-down shows its text: as typed, or in the hint colour.
    enum class TextLook { Typed, Hint };

    // The account edit (EditID).
    virtual bool hasAccountEdit() const = 0;
    virtual QString accountEditText() const = 0;
    virtual void setAccountEditText(const QString& text) = 0;
    // The help text the empty, unfocused edit shows.
    virtual void setAccountEditHelpText(const QString& text) = 0;

    // The password edit (EditPW).
    virtual bool hasPasswordEdit() const = 0;
    virtual QString passwordText() const = 0;
    virtual void setPasswordText(const QString& text) = 0;

    // The account drop-down (UserNameCombobox).
    virtual bool hasAccountCombobox() const = 0;
    virtual QString accountComboboxText() const = 0;
    virtual void setAccountComboboxText(const QString& text, TextLook look) = 0;
    virtual void setAccountComboboxLook(TextLook look) = 0;
    // Every account drop-down: their texts, and their items replaced (an empty list clears).
    virtual QStringList accountComboboxTexts() const = 0;
    virtual void setAccountItems(const QStringList& accounts) = 0;

    // The remember-password box (check1).
    virtual bool hasRememberBox() const = 0;
    virtual bool rememberBoxChecked() const = 0;
    virtual void setRememberBoxChecked(bool checked) = 0;
    // Every remember-password box: checked or not.
    virtual QList<bool> rememberBoxStates() const = 0;

protected:
    ~IAccountView() = default;
};

// The start button and the three account-page buttons.
class ILoginButtons {
public:
    virtual void setLoginButtonsEnabled(bool enabled) = 0;

protected:
    ~ILoginButtons() = default;
};

// The two progress bars of the main window; every bar of the kind. The minimum is always 0.
class IProgressView {
public:
    enum class Bar { Current /* the current file */, All /* all files */ };

    virtual void setProgressMaximum(Bar bar, qint64 maximum) = 0;
    virtual void setProgressPosition(Bar bar, qint64 position) = 0;
    // Position + 1.
    virtual void advanceProgress(Bar bar) = 0;
    // Position := maximum.
    virtual void fillProgress(Bar bar) = 0;

protected:
    ~IProgressView() = default;
};

// The SMS-code button (PhoneBtn).
class IPhoneButtonView {
public:
    virtual bool hasPhoneButton() const = 0;
    virtual void setPhoneButtonCaption(const QString& caption) = 0;
    // The hint holds the button's normal caption.
    virtual QString phoneButtonHint() const = 0;
    virtual void setPhoneButtonEnabled(bool enabled) = 0;

protected:
    ~IPhoneButtonView() = default;
};

// The resolution and download-level drop-downs.
class ISettingsBoxes {
public:
    // The resolution box (ResolutionCombobox).
    virtual bool hasResolutionCombobox() const = 0;
    // Every resolution box: its items replaced and `selected` chosen (an index that names no
    // item leaves it without selection).
    virtual void setResolutionItems(const QStringList& items, int selected) = 0;
    // Chooses the first item equal to `text` in the resolution box; false when none is.
    virtual bool selectResolutionText(const QString& text) = 0;
    // Opens the resolution box's list, or closes it when open.
    virtual void toggleResolutionList() = 0;

    // The download-level box (XnComboBox).
    virtual bool hasDownloadLevelCombobox() const = 0;
    // Every download-level box, as setResolutionItems.
    virtual void setDownloadLevelItems(const QStringList& items, int selected) = 0;

protected:
    ~ISettingsBoxes() = default;
};

// The client switch (PcSwitch).
class IClientSwitchView {
public:
    virtual bool hasClientSwitch() const = 0;
    // On or off; off without a switch.
    virtual bool clientSwitchOn() const = 0;
    virtual void setClientSwitchVisible(bool visible) = 0;
    // Sets the state without the click handler running.
    virtual void setClientSwitchOn(bool on) = 0;

protected:
    ~IClientSwitchView() = default;
};

// The embedded browsers and the web-address buttons.
class IWebPagesView {
public:
    // The browser the skin load kept (WebBrowser).
    virtual bool hasWebBrowser() const = 0;
    virtual void navigateWebBrowser(const QString& url) = 0;
    // Every browser: silent, no new windows, showing the page its skin names.
    virtual void showBrowserPages() = 0;
    // Every web-address button's address, in component order, and its enabled state by index.
    virtual QStringList urlButtonAddresses() const = 0;
    virtual void setUrlButtonEnabled(int index, bool enabled) = 0;

protected:
    ~IWebPagesView() = default;
};

// The whole main window as the application object sees it; each flow takes only the parts it
// needs.
class ILauncherView : public IStatusLabels,
                      public IAccountView,
                      public ILoginButtons,
                      public IProgressView,
                      public IPhoneButtonView,
                      public ISettingsBoxes,
                      public IClientSwitchView,
                      public IWebPagesView {
protected:
    ~ILauncherView() = default;
};

} // namespace qor
