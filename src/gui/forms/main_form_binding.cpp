// The skin load's binding table: what each control of the skin gets from the main window and
// the application object. The first row matching the control's exact class applies; the rows
// of the SMS button and the two switches apply besides.
#include "forms/main_form.h"

#include "app/client_app.h"
#include "app/launcher_state.h"
#include "common/texts.h"
#include "controls/tu_combobox.h"
#include "controls/tu_edit.h"
#include "controls/tu_image.h"
#include "controls/tu_image_button.h"
#include "controls/tu_lable.h"
#include "controls/tu_memory_pw_check_box.h"
#include "controls/tu_phone_btn.h"
#include "controls/tu_progress_bar.h"
#include "controls/tu_switch.h"
#include "controls/tu_tree_view.h"
#include "controls/tu_web_browser.h"
#include "forms/tree_colours.h"

#include <QLineEdit>

#include <cmath>

namespace qor {

namespace {

// The control's class is exactly `Control`.
template <typename Control>
Control* exactly(QWidget* widget) {
    // typeid of the dereferenced widget gives its dynamic class, so classes derived from Control
    // do not match. The widget must not be null, because typeid of a dereferenced null polymorphic
    // pointer throws std::bad_typeid.
    return typeid(*widget) == typeid(Control) ? static_cast<Control*>(widget) : nullptr;
}

} // namespace

TuTreeView* TMainForm::TreeView() const {
    // Each of these getters reads a QPointer, so it returns null when the skin had no such control
    // or the control has since been destroyed.
    return TreeView_;
}

TuWebBrowser* TMainForm::WebBrowser() const {
    return WebBrowser_;
}

TuIDEdit* TMainForm::EditID() const {
    return EditID_;
}

TuPWEdit* TMainForm::EditPW() const {
    return EditPW_;
}

TuResolutionCombobox* TMainForm::ResolutionCombobox() const {
    return ResolutionCombobox_;
}

TuXnCombobox* TMainForm::XnComboBox() const {
    return XnComboBox_;
}

TuMemoryPwCheckBox* TMainForm::check1() const {
    return check1_;
}

TuCombobox* TMainForm::UserNameCombobox() const {
    return UserNameCombobox_;
}

TuDwonDropButton* TMainForm::ClearUers() const {
    return ClearUers_;
}

TuPhoneBtn* TMainForm::PhoneBtn() const {
    return PhoneBtn_;
}

TuPcSwitch* TMainForm::PcSwitch() const {
    return PcSwitch_;
}

void TMainForm::bindControls(TuClientApp* application) {
    // Controls are visited in component order, so a later control of the same exact class
    // overwrites the field. This is why the getters return the last control of each class.
    for (QWidget* control : components()) {
        bindControl(control, application);
        // bindIndependent runs for every control too, because its checks stand apart from
        // bindControl's else-if chain.
        bindIndependent(control, application);
        // Labels and pictures have no window of their own: the mouse passes through them to
        // the window's surface.
        if (qobject_cast<TuLable*>(control) || qobject_cast<TuImage*>(control))
            control->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void TMainForm::bindControl(QWidget* control, TuClientApp* app) {
    if (auto* browser = exactly<TuWebBrowser>(control)) {
        browser->SetSilent(true);
        browser->SetCancelNewWindows(true);
        const double scale = GetScaleFactor();
        // The skin's size is divided by the screen scale. For example, a 600 by 400 browser at
        // scale 1.5 becomes 400 by 267 (266.67 rounded).
        browser->resize(static_cast<int>(std::lround(browser->width() / scale)),
                        static_cast<int>(std::lround(browser->height() / scale)));
        WebBrowser_ = browser;
    } else if (auto* url = exactly<TuURLButton>(control)) {
        if (app) {
            // Each known kind stores its URL on the application object; ukCustom buttons store
            // nothing.
            switch (url->URLKind()) {
            case ukHomePage:
                app->sHomePage = url->URL();
                break;
            case ukPayPage:
                app->sPayPage = url->URL();
                break;
            case ukContactPage:
                app->sContactPage = url->URL();
                break;
            case ukCustom:
                break;
            }
        }
    } else if (auto* start = exactly<TuStartBtton>(control)) {
        // Starts disabled with a click handler that does nothing; setLoginButtonsEnabled is what
        // enables it from this window.
        start->setEnabled(false);
        start->OnClick = [] {};
    } else if (exactly<TuRegisterButton>(control) || exactly<TuGetBackPassButton>(control) ||
               exactly<TuChangePassButton>(control)) {
        control->setEnabled(false);
    } else if (exactly<TuCurProgressBar>(control) || exactly<TuAllProgressBar>(control)) {
        // Both bar classes derive from TuProgressBar, as the static_cast requires. Minimum,
        // maximum and position all start at 0.
        auto* bar = static_cast<TuProgressBar*>(control);
        bar->SetMin(0);
        bar->SetMax(0);
        bar->SetPosition(0);
    } else if (auto* remember = exactly<TuMemoryPwCheckBox>(control)) {
        remember->setChecked(false);
        check1_ = remember;
    } else if (auto* status = exactly<TuInfLable>(control)) {
        status->clear();
    } else if (auto* tree = exactly<TuTreeView>(control)) {
        tree->clearNodes();
        if (app) {
            // OnChanging returns false while atCheckVer() is true.
            tree->OnChanging = [app] { return !app->atCheckVer(); };
            tree->OnChange = [app](TuTreeNode* node) { app->TreeChangeNode(node); };
            tree->OnMouseDown = [app](TuTreeNode* node) { app->TreeMouseDown(node); };
        }
        // The row drawing hook is set even when there is no application object.
        tree->OnAdvancedCustomDrawItem = serverTreeRowLook;
        TreeView_ = tree;
    } else if (auto* servers = exactly<TuServerCombobox>(control)) {
        servers->clear();
        servers->setPlaceholderText(texts::kServerComboboxHint.toString());
        if (app)
            connect(servers, &QComboBox::activated, app,
                    [app](int index) { app->ServerComboboxChange(index); });
    } else if (auto* resolutions = exactly<TuResolutionCombobox>(control)) {
        resolutions->clear();
        resolutions->update();
        if (app)
            connect(resolutions, &QComboBox::activated, app, [app, resolutions](int index) {
                app->ResolutionComboboxChange(index, resolutions->itemText(index));
            });
        ResolutionCombobox_ = resolutions;
    } else if (auto* clear = exactly<TuDwonDropButton>(control)) {
        if (app)
            clear->OnClick = [app] { app->imageOnclink(); };
        ClearUers_ = clear;
    } else if (auto* levels = exactly<TuXnCombobox>(control)) {
        levels->clear();
        levels->update();
        if (app)
            connect(levels, &QComboBox::activated, app,
                    [app](int index) { app->XnComboboxChange(index); });
        XnComboBox_ = levels;
    } else if (auto* image = exactly<TuImage>(control)) {
        // The splash window paints it instead, with its alpha.
        if (displayIs32Bits_ && TransparentColor() && !image->isHidden()) {
            image->hide();
            image->SetTag(9999);
        }
    } else if (auto* accounts = exactly<TuCombobox>(control)) {
        if (app) {
            // Picking an item and typing in the edit field both report a change.
            connect(accounts, &QComboBox::activated, app, [app] { app->CombboxChange(); });
            connect(accounts->lineEdit(), &QLineEdit::textEdited, app,
                    [app] { app->CombboxChange(); });
            accounts->OnEnter = [app] { app->CombboxOnEnter(); };
            accounts->OnExit = [app] { app->CombboxOnExit(); };
        }
        UserNameCombobox_ = accounts;
    } else if (auto* account = exactly<TuIDEdit>(control)) {
        EditID_ = account;
        // Entering clears the field only while a help text is shown, so text the user typed
        // survives a return to the field. Leaving an empty field brings back the default help
        // text.
        account->OnEnter = [account] {
            if (account->HelpText().isEmpty())
                return;
            account->SetHelpText(QString());
            account->clear();
        };
        account->OnExit = [account] {
            if (account->text().isEmpty())
                account->SetHelpText(account->defaultHelpText());
        };
    } else if (auto* password = exactly<TuPWEdit>(control)) {
        EditPW_ = password;
        // The password field drops its help text on entry but keeps any text already in it.
        password->OnEnter = [password] { password->SetHelpText(QString()); };
        password->OnExit = [password] {
            if (password->text().isEmpty())
                password->SetHelpText(password->defaultHelpText());
        };
    }
}

void TMainForm::bindIndependent(QWidget* control, TuClientApp* app) {
    // These three checks are separate ifs, not else-ifs, and each runs for every control alongside
    // bindControl.
    if (auto* phone = exactly<TuPhoneBtn>(control)) {
        PhoneBtn_ = phone;
        // The caption comes back from the hint after the SMS countdown.
        phone->SetHint(phone->text());
        if (app)
            phone->OnMouseDown = [app] { app->PhoneLbMouseDown(); };
    }
    if (auto* windowMode = exactly<TuSwitch>(control)) {
        // The switch is on unless fullScreenText equals YES in any case. For example, "yes" gives
        // off, while "NO" or an empty text gives on.
        windowMode->SetState(state_.settings.fullScreenText.compare(u"YES", Qt::CaseInsensitive) !=
                             0);
        if (app)
            windowMode->OnClick = [app, windowMode] {
                app->windowModeSwitchClick(windowMode->isOn());
            };
    }
    if (auto* client = exactly<TuPcSwitch>(control)) {
        client->SetState(state_.directory.cocosClientMode);
        PcSwitch_ = client;
        // The server browser shows it for servers that offer both clients.
        client->hide();
        if (app)
            client->OnClick = [app, client] { app->clientSwitchClick(client->isOn()); };
    }
}

} // namespace qor
