/*
 * Implements the account dialog service over Qt dialogs. The phone registration and identification
 * dialogs are built once, parented to the main window and tied to the application's rule objects;
 * on request they are shown modeless and brought to the front. The sub-account picker is a new
 * modal dialog on the stack for each call, and the call returns only after the picker closes.
 * Before showing, each dialog's frame is centred on the main window's frame.
 */
#include "dialogs/account_dialog_windows.h"

#include "app/client_app.h"
#include "dialogs/identification_form.h"
#include "dialogs/phone_reg_account_form.h"
#include "dialogs/small_account_form.h"

#include <QTimer>

namespace qor {

AccountDialogWindows::AccountDialogWindows(TuClientApp& application, QWidget* mainWindow)
    : mainWindow_(mainWindow),
      phoneRegister_(new TFrmPhoneRegAccount(application.phoneRegistration(), mainWindow)),
      identification_(new TFrmIdentification(application.identification(), mainWindow)) {}

AccountDialogWindows::~AccountDialogWindows() {
    // QPointer reads null once Qt has deleted a dialog, for example together with its parent, and
    // deleting null does nothing.
    delete phoneRegister_;
    delete identification_;
}

TFrmPhoneRegAccount* AccountDialogWindows::phoneRegister() const {
    return phoneRegister_;
}

TFrmIdentification* AccountDialogWindows::identification() const {
    return identification_;
}

void AccountDialogWindows::centre(QWidget& dialog) const {
    if (!mainWindow_)
        return;
    // Example: a 1000x600 main frame at (100, 50) and a 363x192 dialog frame move the dialog to
    // (100+500-181, 50+300-96) = (419, 254). Without a main window the dialog is not moved.
    const QRect main = mainWindow_->frameGeometry();
    dialog.move(main.left() + main.width() / 2 - dialog.frameGeometry().width() / 2,
                main.top() + main.height() / 2 - dialog.frameGeometry().height() / 2);
}

void AccountDialogWindows::showSubAccountPicker(SmallAccountPicker& picker) {
    TFrmSmallAccount window(picker, mainWindow_);
    centre(window);
    if (onPickerShown)
        QTimer::singleShot(0, &window, [this, &window] { onPickerShown(window); });
    window.exec();
}

void AccountDialogWindows::showIdentification() {
    // A dialog that has already been deleted leaves a null pointer, and the request then does
    // nothing.
    if (!identification_)
        return;
    centre(*identification_);
    identification_->show();
    identification_->raise();
    identification_->activateWindow();
}

void AccountDialogWindows::showPhoneRegister() {
    if (!phoneRegister_)
        return;
    centre(*phoneRegister_);
    phoneRegister_->show();
    phoneRegister_->raise();
    phoneRegister_->activateWindow();
}

} // namespace qor
