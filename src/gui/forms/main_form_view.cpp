// The main window as the application object's view port: every accessor copes with a skin that
// lacks the control.
#include "forms/main_form.h"

#include "controls/tu_combobox.h"
#include "controls/tu_edit.h"
#include "controls/tu_image_button.h"
#include "controls/tu_lable.h"
#include "controls/tu_memory_pw_check_box.h"
#include "controls/tu_phone_btn.h"
#include "controls/tu_progress_bar.h"
#include "controls/tu_switch.h"
#include "controls/tu_web_browser.h"

#include <QAbstractItemView>
#include <QLineEdit>

namespace qor {

namespace {

// The account drop-down's hint colour.
constexpr QColor kHintColor(208, 204, 194);

// The font colour of the drop-down.
void setLook(TuCombobox& box, IAccountView::TextLook look) {
    // Only the text colour changes: hint grey for TextLook::Hint, black for every other look.
    QPalette palette = box.palette();
    palette.setColor(QPalette::Text,
                     look == IAccountView::TextLook::Hint ? kHintColor : QColor(Qt::black));
    box.setPalette(palette);
}

void replaceItems(QComboBox& box, const QStringList& items, int selected) {
    box.clear();
    box.addItems(items);
    // An out-of-range index leaves nothing selected; for example, 3 with three items, or -1.
    box.setCurrentIndex(selected >= 0 && selected < items.size() ? selected : -1);
}

} // namespace

void TMainForm::setStatusText(std::optional<quint32> rgb, const QString& text) {
    // Every status label is updated, including classes derived from TuInfLable. An empty rgb keeps
    // each label's current colour.
    for (QWidget* component : components()) {
        auto* label = qobject_cast<TuInfLable*>(component);
        if (!label)
            continue;
        if (rgb) {
            QPalette palette = label->palette();
            // QColor::fromRgb ignores the alpha byte; for example, 0xFF0000 gives opaque red.
            palette.setColor(QPalette::WindowText, QColor::fromRgb(*rgb));
            label->setPalette(palette);
        }
        label->setText(text);
    }
}

bool TMainForm::hasAccountEdit() const {
    // The QPointer converts to false when the skin had no such edit or the edit has been
    // destroyed.
    return EditID_;
}

QString TMainForm::accountEditText() const {
    return EditID_ ? EditID_->text() : QString();
}

void TMainForm::setAccountEditText(const QString& text) {
    if (EditID_)
        EditID_->setText(text);
}

void TMainForm::setAccountEditHelpText(const QString& text) {
    if (EditID_)
        EditID_->SetHelpText(text);
}

bool TMainForm::hasPasswordEdit() const {
    return EditPW_;
}

QString TMainForm::passwordText() const {
    return EditPW_ ? EditPW_->text() : QString();
}

void TMainForm::setPasswordText(const QString& text) {
    if (EditPW_)
        EditPW_->setText(text);
}

bool TMainForm::hasAccountCombobox() const {
    return UserNameCombobox_;
}

QString TMainForm::accountComboboxText() const {
    return UserNameCombobox_ ? UserNameCombobox_->currentText() : QString();
}

void TMainForm::setAccountComboboxText(const QString& text, TextLook look) {
    if (!UserNameCombobox_)
        return;
    UserNameCombobox_->setEditText(text);
    setLook(*UserNameCombobox_, look);
}

void TMainForm::setAccountComboboxLook(TextLook look) {
    if (UserNameCombobox_)
        setLook(*UserNameCombobox_, look);
}

QStringList TMainForm::accountComboboxTexts() const {
    QStringList texts;
    // Covers every drop-down of exactly this class, not only the one kept in UserNameCombobox_.
    for (TuCombobox* box : componentsOf<TuCombobox>())
        texts.append(box->currentText());
    return texts;
}

void TMainForm::setAccountItems(const QStringList& accounts) {
    for (TuCombobox* box : componentsOf<TuCombobox>()) {
        // Replacing the items keeps the text, as the platform's drop-downs do.
        const QString text = box->currentText();
        box->clear();
        box->addItems(accounts);
        // Clearing the index first, then restoring the text, leaves the typed text in place
        // without selecting any item.
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
}

bool TMainForm::hasRememberBox() const {
    return check1_;
}

bool TMainForm::rememberBoxChecked() const {
    // False when the skin has no remember box.
    return check1_ && check1_->isChecked();
}

void TMainForm::setRememberBoxChecked(bool checked) {
    if (check1_)
        check1_->setChecked(checked);
}

QList<bool> TMainForm::rememberBoxStates() const {
    QList<bool> states;
    // One entry for each box of exactly this class, in component order.
    for (TuMemoryPwCheckBox* box : componentsOf<TuMemoryPwCheckBox>())
        states.append(box->isChecked());
    return states;
}

void TMainForm::setLoginButtonsEnabled(bool enabled) {
    for (QWidget* component : components()) {
        const std::type_info& type = typeid(*component);
        // The exact class is compared, so classes derived from these buttons are left alone.
        if (type == typeid(TuStartBtton) || type == typeid(TuGetBackPassButton) ||
            type == typeid(TuRegisterButton) || type == typeid(TuChangePassButton))
            component->setEnabled(enabled);
    }
}

namespace {

// The bars of the kind, by exact class.
QList<TuProgressBar*> barsOf(const QList<QWidget*>& components, IProgressView::Bar bar) {
    // Any Bar other than Current selects the all-progress bars.
    const std::type_info& wanted =
        bar == IProgressView::Bar::Current ? typeid(TuCurProgressBar) : typeid(TuAllProgressBar);
    QList<TuProgressBar*> bars;
    for (QWidget* component : components)
        if (typeid(*component) == wanted)
            bars.append(static_cast<TuProgressBar*>(component));
    return bars;
}

} // namespace

void TMainForm::setProgressMaximum(Bar bar, qint64 maximum) {
    for (TuProgressBar* each : barsOf(components(), bar)) {
        // The minimum is reset to 0 each time the maximum changes.
        each->SetMin(0);
        each->SetMax(maximum);
    }
}

void TMainForm::setProgressPosition(Bar bar, qint64 position) {
    for (TuProgressBar* each : barsOf(components(), bar))
        each->SetPosition(position);
}

void TMainForm::advanceProgress(Bar bar) {
    // Moves forward by one from each bar's own position; no limit is applied here.
    for (TuProgressBar* each : barsOf(components(), bar))
        each->SetPosition(each->Position() + 1);
}

void TMainForm::fillProgress(Bar bar) {
    // Jumps straight to each bar's own maximum.
    for (TuProgressBar* each : barsOf(components(), bar))
        each->SetPosition(each->Max());
}

bool TMainForm::hasPhoneButton() const {
    return PhoneBtn_;
}

void TMainForm::setPhoneButtonCaption(const QString& caption) {
    if (PhoneBtn_)
        PhoneBtn_->setText(caption);
}

QString TMainForm::phoneButtonHint() const {
    // Holds the skin's caption, copied there in bindIndependent, so the caption can be restored
    // after the countdown. Empty without a button.
    return PhoneBtn_ ? PhoneBtn_->Hint() : QString();
}

void TMainForm::setPhoneButtonEnabled(bool enabled) {
    if (PhoneBtn_)
        PhoneBtn_->setEnabled(enabled);
}

bool TMainForm::hasResolutionCombobox() const {
    return ResolutionCombobox_;
}

void TMainForm::setResolutionItems(const QStringList& items, int selected) {
    // Fills every resolution drop-down, while selectResolutionText acts only on the kept one.
    for (TuResolutionCombobox* box : componentsOf<TuResolutionCombobox>())
        replaceItems(*box, items, selected);
}

bool TMainForm::selectResolutionText(const QString& text) {
    if (!ResolutionCombobox_)
        return false;
    // Exact and case-sensitive, so "1024x768" does not find "1024X768" and the method returns
    // false.
    const int index =
        ResolutionCombobox_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    ResolutionCombobox_->setCurrentIndex(index);
    return true;
}

void TMainForm::toggleResolutionList() {
    if (!ResolutionCombobox_)
        return;
    // Whether the list is open is judged from its popup view's visibility.
    if (ResolutionCombobox_->view()->isVisible())
        ResolutionCombobox_->hidePopup();
    else
        ResolutionCombobox_->showPopup();
}

bool TMainForm::hasDownloadLevelCombobox() const {
    return XnComboBox_;
}

void TMainForm::setDownloadLevelItems(const QStringList& items, int selected) {
    for (TuXnCombobox* box : componentsOf<TuXnCombobox>())
        replaceItems(*box, items, selected);
}

bool TMainForm::hasClientSwitch() const {
    return PcSwitch_;
}

bool TMainForm::clientSwitchOn() const {
    return PcSwitch_ && PcSwitch_->isOn();
}

void TMainForm::setClientSwitchVisible(bool visible) {
    if (PcSwitch_)
        PcSwitch_->setVisible(visible);
}

void TMainForm::setClientSwitchOn(bool on) {
    if (PcSwitch_)
        PcSwitch_->SetState(on);
}

bool TMainForm::hasWebBrowser() const {
    return WebBrowser_;
}

void TMainForm::navigateWebBrowser(const QString& url) {
    if (WebBrowser_)
        WebBrowser_->Navigate(url);
}

void TMainForm::showBrowserPages() {
    // Each browser of exactly this class opens its own OpenUrl; silent mode and new-window
    // cancelling are set again first.
    for (TuWebBrowser* browser : componentsOf<TuWebBrowser>()) {
        browser->SetSilent(true);
        browser->SetCancelNewWindows(true);
        browser->Navigate(browser->OpenUrl());
    }
}

QStringList TMainForm::urlButtonAddresses() const {
    QStringList addresses;
    for (TuURLButton* button : componentsOf<TuURLButton>())
        addresses.append(button->URL());
    return addresses;
}

void TMainForm::setUrlButtonEnabled(int index, bool enabled) {
    // The index counts exact TuURLButtons in component order, the same order urlButtonAddresses
    // uses. An index out of range is ignored.
    const QList<TuURLButton*> buttons = componentsOf<TuURLButton>();
    if (index >= 0 && index < buttons.size())
        buttons[index]->setEnabled(enabled);
}

} // namespace qor
