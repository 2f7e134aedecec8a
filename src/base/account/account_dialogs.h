// The account dialogs as the sign-in flows open them. The launcher's windows implement this
// port (gui/dialogs/account_dialog_windows.h); tests and qorpack answer the dialogs themselves.
// The rules of each dialog live in base (small_account_picker.h, identification.h,
// phone_reg_account.h); a window only shows them and forwards what the player does.
#pragma once

namespace qor {

class SmallAccountPicker;

class IAccountDialogs {
public:
    // A new picker window (TFrmSmallAccount) for `picker`, centred on the main window and shown
    // modally; returns once it has closed and is gone.
    virtual void showSubAccountPicker(SmallAccountPicker& picker) = 0;
    // The real-name verification dialog (TFrmIdentification), centred on the main window, shown
    // without waiting.
    virtual void showIdentification() = 0;
    // The phone registration dialog (TFrmPhoneRegAccount), centred on the main window, shown
    // without waiting.
    virtual void showPhoneRegister() = 0;

protected:
    ~IAccountDialogs() = default;
};

} // namespace qor
