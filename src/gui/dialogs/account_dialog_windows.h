// The account dialogs of the launcher's window side: the phone registration and real-name
// dialogs made once over the application object's rules, and a new picker for each sign-in
// with sub-accounts; each centred on the main window.
#pragma once

#include "account/account_dialogs.h"

#include <QPointer>

#include <functional>

class QWidget;

namespace qor {

class TFrmIdentification;
class TFrmPhoneRegAccount;
class TFrmSmallAccount;
class TuClientApp;

class AccountDialogWindows final : public IAccountDialogs {
public:
    // The dialogs belong to `mainWindow`, on which they are centred.
    AccountDialogWindows(TuClientApp& application, QWidget* mainWindow);
    ~AccountDialogWindows();

    void showSubAccountPicker(SmallAccountPicker& picker) override;
    void showIdentification() override;
    void showPhoneRegister() override;

    TFrmPhoneRegAccount* phoneRegister() const;
    TFrmIdentification* identification() const;
    // For tests: runs with the picker once it is shown (the modal display is running).
    std::function<void(TFrmSmallAccount&)> onPickerShown;

private:
    void centre(QWidget& dialog) const;

    QPointer<QWidget> mainWindow_;
    QPointer<TFrmPhoneRegAccount> phoneRegister_;
    QPointer<TFrmIdentification> identification_;
};

} // namespace qor
