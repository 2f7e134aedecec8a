// The launcher's main window: a TuForm whose controls come from the skin in the .dat file. It
// lies exactly on the splash window and moves with it; where its own surface is keyed out the
// splash window's pictures show. To the application object it is the view port.
#pragma once

#include "common/launcher_view.h"
#include "controls/tu_custom_form.h"

#include <QPointer>

#include <memory>

#include <typeinfo>

namespace qor {

class IDialogs;
class LauncherState;
class TSplashForm_Login_Qorvan;
class TuClientApp;
class TuCombobox;
class TuDwonDropButton;
class TuIDEdit;
class TuMemoryPwCheckBox;
class TuPcSwitch;
class TuPhoneBtn;
class TuPWEdit;
class TuResolutionCombobox;
class TuTreeView;
class TuWebBrowser;
class TuXnCombobox;
class WindowServerControls;

class TMainForm : public TuForm, public ILauncherView {
    Q_OBJECT
public:
    // A window of the splash window, so that only the splash window has a task-bar button.
    // `dialogs` shows the skin's failure and the exceptions of its controls.
    TMainForm(LauncherState& state, IDialogs& dialogs, TSplashForm_Login_Qorvan* splash);
    ~TMainForm() override;

    // Creation: the home path, the skin; then the application object (when there is one) gets
    // this window and opens.
    void FormCreate(TuClientApp* application);
    // Reads the skin, builds and binds its controls, places the splash window and shows.
    void LoadFromSkinData(TuClientApp* application);

    // Set once the skin has been read and bound.
    bool SkinLoaded = false;
    // The colour depth the skin load goes by; the display's unless set before the load.
    void setDisplayBitsPerPixel(int bits) { displayBits_ = bits; }
    bool displayIs32Bits() const { return displayIs32Bits_; }
    // The controls the skin created, in component order.
    QList<QWidget*> components() const;
    // The scale of the screen: its logical pixels per inch over 96.
    double GetScaleFactor() const;

    // The controls the skin load keeps for the application object: the last of each class.
    TuTreeView* TreeView() const;
    TuWebBrowser* WebBrowser() const;
    TuIDEdit* EditID() const;
    TuPWEdit* EditPW() const;
    TuResolutionCombobox* ResolutionCombobox() const;
    TuXnCombobox* XnComboBox() const;
    TuMemoryPwCheckBox* check1() const;
    TuCombobox* UserNameCombobox() const;
    TuDwonDropButton* ClearUers() const;
    TuPhoneBtn* PhoneBtn() const;
    TuPcSwitch* PcSwitch() const;

    // The view port (main_form_view.cpp).
    void setStatusText(std::optional<quint32> rgb, const QString& text) override;
    bool hasAccountEdit() const override;
    QString accountEditText() const override;
    void setAccountEditText(const QString& text) override;
    void setAccountEditHelpText(const QString& text) override;
    bool hasPasswordEdit() const override;
    QString passwordText() const override;
    void setPasswordText(const QString& text) override;
    bool hasAccountCombobox() const override;
    QString accountComboboxText() const override;
    void setAccountComboboxText(const QString& text, TextLook look) override;
    void setAccountComboboxLook(TextLook look) override;
    QStringList accountComboboxTexts() const override;
    void setAccountItems(const QStringList& accounts) override;
    bool hasRememberBox() const override;
    bool rememberBoxChecked() const override;
    void setRememberBoxChecked(bool checked) override;
    QList<bool> rememberBoxStates() const override;
    void setLoginButtonsEnabled(bool enabled) override;
    void setProgressMaximum(Bar bar, qint64 maximum) override;
    void setProgressPosition(Bar bar, qint64 position) override;
    void advanceProgress(Bar bar) override;
    void fillProgress(Bar bar) override;
    bool hasPhoneButton() const override;
    void setPhoneButtonCaption(const QString& caption) override;
    QString phoneButtonHint() const override;
    void setPhoneButtonEnabled(bool enabled) override;
    bool hasResolutionCombobox() const override;
    void setResolutionItems(const QStringList& items, int selected) override;
    bool selectResolutionText(const QString& text) override;
    void toggleResolutionList() override;
    bool hasDownloadLevelCombobox() const override;
    void setDownloadLevelItems(const QStringList& items, int selected) override;
    bool hasClientSwitch() const override;
    bool clientSwitchOn() const override;
    void setClientSwitchVisible(bool visible) override;
    void setClientSwitchOn(bool on) override;
    bool hasWebBrowser() const override;
    void navigateWebBrowser(const QString& url) override;
    void showBrowserPages() override;
    QStringList urlButtonAddresses() const override;
    void setUrlButtonEnabled(int index, bool enabled) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The binding table (main_form_binding.cpp).
    void bindControls(TuClientApp* application);
    void bindControl(QWidget* control, TuClientApp* application);
    void bindIndependent(QWidget* control, TuClientApp* application);
    // The region that takes the mouse and is drawn: everything but the keyed-out surface.
    void updateShape();
    // Where the visible controls are.
    QRegion controlsRegion() const;
    void scheduleShapeUpdate();
    void followedBySplash();
    template <typename Control>
    QList<Control*> componentsOf() const;

    LauncherState& state_;
    IDialogs& dialogs_;
    QPointer<TSplashForm_Login_Qorvan> splash_;
    TuClientApp* application_ = nullptr;
    int displayBits_ = 0;
    bool displayIs32Bits_ = false;
    bool shapeUpdatePending_ = false;
    bool painted_ = false;
    QList<QPointer<QWidget>> components_;
    // The server trees and drop-downs as the server browser's port.
    std::unique_ptr<WindowServerControls> serverControls_;

    QPointer<TuTreeView> TreeView_;
    QPointer<TuWebBrowser> WebBrowser_;
    QPointer<TuIDEdit> EditID_;
    QPointer<TuPWEdit> EditPW_;
    QPointer<TuResolutionCombobox> ResolutionCombobox_;
    QPointer<TuXnCombobox> XnComboBox_;
    QPointer<TuMemoryPwCheckBox> check1_;
    QPointer<TuCombobox> UserNameCombobox_;
    QPointer<TuDwonDropButton> ClearUers_;
    QPointer<TuPhoneBtn> PhoneBtn_;
    QPointer<TuPcSwitch> PcSwitch_;
};

// The components whose class is exactly `Control` (not a class derived from it).
template <typename Control>
QList<Control*> TMainForm::componentsOf() const {
    QList<Control*> found;
    for (QWidget* component : components_)
        if (component && typeid(*component) == typeid(Control))
            found.append(static_cast<Control*>(component));
    return found;
}

} // namespace qor
