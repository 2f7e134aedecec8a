// The operations the skin's buttons call on the application object, in slot order. Each button
// class calls one of them; a button without an application does nothing (the close button
// closes its own window instead).
#pragma once

#include <QString>

namespace qor {

class IuApplication {
public:
    virtual void StartGame() = 0;                 // 1: the start button
    virtual void ConfirmClose() = 0;              // 2: the close button
    virtual void OpenRegisterPage() = 0;          // 3: the register button
    virtual void OpenChangePasswordPage() = 0;    // 4: the change-password button
    virtual void OpenGetBackPasswordPage() = 0;   // 5: the get-back-password button
    virtual void OpenURL(const QString& url) = 0; // 6: a web-address button, with its address
    virtual void ShowSettings() = 0;              // 7: the settings button
    virtual void RepairClient() = 0;              // 8: the repair button
    virtual void ToggleResolutionList() = 0;      // 9: the resolution button
    virtual void ShowPhoneRegister() = 0;         // 10: the phone-registration button

protected:
    ~IuApplication() = default;
};

} // namespace qor
