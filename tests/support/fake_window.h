// The window side without widgets, for tests of the application object and the flows: message
// boxes with scripted answers and a main window made of plain fields. A flag per control says
// whether the "skin" has it; absent controls behave like the real window's (reads give empty
// values, writes change nothing).
#pragma once

#include "common/dialogs.h"
#include "common/launcher_view.h"

#include <QList>
#include <QStringList>

namespace qor::test {

// Records every box in call order and answers each one with the same answer.
class FakeDialogs final : public IDialogs {
public:
    struct Box {
        QString text;
        QString caption;
        Icon icon;
        Buttons buttons;
    };
    QList<Box> boxes;
    Answer answer = Answer::Ok; // for every box

    Answer messageBox(const QString& text, const QString& caption, Icon icon,
                      Buttons buttons) override {
        boxes.append({text, caption, icon, buttons});
        return answer;
    }
};

// Each setter writes a plain field only when the control's flag is set, and each getter returns an
// empty value when it is not; tests read and seed the fields directly. Account items, drop-down
// texts, remember states, login buttons, progress bars, browser pages and URL buttons ignore the
// flags.
class FakeLauncherView final : public ILauncherView {
public:
    // Which controls the window has.
    bool accountEdit = true;
    bool passwordEdit = true;
    bool accountCombobox = true;
    bool rememberBox = true;
    bool phoneButton = true;
    bool resolutionBox = true;
    bool levelBox = true;
    bool clientSwitch = true;
    bool webBrowser = true;

    // Empty until a call supplies a colour; a later call without one keeps the last colour.
    std::optional<quint32> statusRgb;
    QString statusText;
    // Counts every setStatusText call, with or without a colour.
    int statusWrites = 0;
    QString accountText;
    QString accountHelpText;
    QString password;
    QString comboText;
    TextLook comboLook = TextLook::Hint;
    QStringList comboTexts; // every account drop-down
    QStringList accountItems;
    bool remembered = false;
    // Returned as given by rememberBoxStates; only tests fill it.
    QList<bool> rememberStates;
    bool loginButtonsEnabled = false;
    qint64 progressMaximum[2] = {0, 0}; // by Bar
    qint64 progressPosition[2] = {0, 0};
    QString phoneCaption;
    QString phoneHint;
    bool phoneEnabled = true;
    QStringList resolutionItems;
    int resolutionSelected = -1;
    bool resolutionListOpen = false;
    QStringList levelItems;
    int levelSelected = -1;
    bool clientSwitchVisible = false;
    bool clientSwitchState = false;
    QString browserUrl;
    int browserPagesShown = 0;
    QStringList urlButtons;
    QList<bool> urlButtonsEnabled;

    void setStatusText(std::optional<quint32> rgb, const QString& text) override {
        // A null colour still replaces the text but keeps the previous colour.
        if (rgb)
            statusRgb = rgb;
        statusText = text;
        ++statusWrites;
    }
    bool hasAccountEdit() const override { return accountEdit; }
    QString accountEditText() const override { return accountEdit ? accountText : QString(); }
    void setAccountEditText(const QString& text) override {
        if (accountEdit)
            accountText = text;
    }
    void setAccountEditHelpText(const QString& text) override {
        if (accountEdit)
            accountHelpText = text;
    }
    bool hasPasswordEdit() const override { return passwordEdit; }
    QString passwordText() const override { return passwordEdit ? password : QString(); }
    void setPasswordText(const QString& text) override {
        if (passwordEdit)
            password = text;
    }
    bool hasAccountCombobox() const override { return accountCombobox; }
    QString accountComboboxText() const override { return accountCombobox ? comboText : QString(); }
    // Text and look change together, and neither changes without the drop-down.
    void setAccountComboboxText(const QString& text, TextLook look) override {
        if (!accountCombobox)
            return;
        comboText = text;
        comboLook = look;
    }
    void setAccountComboboxLook(TextLook look) override {
        if (accountCombobox)
            comboLook = look;
    }
    QStringList accountComboboxTexts() const override { return comboTexts; }
    void setAccountItems(const QStringList& accounts) override { accountItems = accounts; }
    bool hasRememberBox() const override { return rememberBox; }
    // Reads as unchecked when the window has no remember box, whatever remembered holds.
    bool rememberBoxChecked() const override { return rememberBox && remembered; }
    void setRememberBoxChecked(bool checked) override {
        if (rememberBox)
            remembered = checked;
    }
    QList<bool> rememberBoxStates() const override { return rememberStates; }
    void setLoginButtonsEnabled(bool enabled) override { loginButtonsEnabled = enabled; }
    void setProgressMaximum(Bar bar, qint64 maximum) override {
        progressMaximum[int(bar)] = maximum;
        // Lowering the maximum pulls the position down with it: position 7 under a new maximum of
        // 5 becomes 5.
        progressPosition[int(bar)] = std::min(progressPosition[int(bar)], maximum);
    }
    void setProgressPosition(Bar bar, qint64 position) override {
        // The position is kept within 0 and the bar's maximum, so with a maximum of 0 every
        // position becomes 0.
        progressPosition[int(bar)] = std::clamp<qint64>(position, 0, progressMaximum[int(bar)]);
    }
    void advanceProgress(Bar bar) override {
        // Advancing stops at the maximum: a bar at 5 of 5 stays at 5.
        setProgressPosition(bar, progressPosition[int(bar)] + 1);
    }
    // Jumps straight to the maximum with no clamping step.
    void fillProgress(Bar bar) override { progressPosition[int(bar)] = progressMaximum[int(bar)]; }
    bool hasPhoneButton() const override { return phoneButton; }
    void setPhoneButtonCaption(const QString& caption) override {
        if (phoneButton)
            phoneCaption = caption;
    }
    QString phoneButtonHint() const override { return phoneButton ? phoneHint : QString(); }
    void setPhoneButtonEnabled(bool enabled) override {
        if (phoneButton)
            phoneEnabled = enabled;
    }
    bool hasResolutionCombobox() const override { return resolutionBox; }
    void setResolutionItems(const QStringList& items, int selected) override {
        if (!resolutionBox)
            return;
        resolutionItems = items;
        // A selection outside the list becomes -1: with three items, selected 3 or -2 gives -1.
        resolutionSelected = selected >= 0 && selected < items.size() ? selected : -1;
    }
    bool selectResolutionText(const QString& text) override {
        // Without the box, or when the text is not in the list, the result is false and the
        // selection stays as it was.
        const int index = resolutionBox ? int(resolutionItems.indexOf(text)) : -1;
        if (index >= 0)
            resolutionSelected = index;
        return index >= 0;
    }
    void toggleResolutionList() override {
        if (resolutionBox)
            resolutionListOpen = !resolutionListOpen;
    }
    bool hasDownloadLevelCombobox() const override { return levelBox; }
    void setDownloadLevelItems(const QStringList& items, int selected) override {
        if (!levelBox)
            return;
        levelItems = items;
        levelSelected = selected >= 0 && selected < items.size() ? selected : -1;
    }
    bool hasClientSwitch() const override { return clientSwitch; }
    bool clientSwitchOn() const override { return clientSwitch && clientSwitchState; }
    void setClientSwitchVisible(bool visible) override {
        if (clientSwitch)
            clientSwitchVisible = visible;
    }
    void setClientSwitchOn(bool on) override {
        if (clientSwitch)
            clientSwitchState = on;
    }
    bool hasWebBrowser() const override { return webBrowser; }
    void navigateWebBrowser(const QString& url) override {
        if (webBrowser)
            browserUrl = url;
    }
    // Counted even when the window has no web browser.
    void showBrowserPages() override { ++browserPagesShown; }
    QStringList urlButtonAddresses() const override { return urlButtons; }
    void setUrlButtonEnabled(int index, bool enabled) override {
        // urlButtonsEnabled must be sized by the test, since indices outside it are ignored and
        // the list never grows.
        if (index >= 0 && index < urlButtonsEnabled.size())
            urlButtonsEnabled[index] = enabled;
    }
};

} // namespace qor::test
