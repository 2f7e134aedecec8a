// The rules of the phone registration dialog (TFrmPhoneRegAccount): the SMS code request with
// its own one-minute countdown on Timer1, the checks of the number and the code, the
// registration request and its outcome. The dialog is made once and only hidden when it closes,
// so its boxes and a running countdown outlive each showing; a window shows the boxes and
// forwards its buttons.
#pragma once

#include "account/tick_count.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace qor {

class IDialogs;
class TQorGameSdk;

// The shortest phone number the dialog accepts: mainland mobile numbers have 11 digits.
inline constexpr int kMinPhoneDigits = 11;

// What the rules read and set on the dialog's window.
class IPhoneRegAccountView {
public:
    enum class Box { Phone, Code };

    virtual QString edIDText() const = 0;
    virtual QString edPwdText() const = 0;
    virtual void focusBox(Box box) = 0;
    virtual void setSendCaption(const QString& caption) = 0;
    virtual void setSendEnabled(bool enabled) = 0;
    // Hides the dialog.
    virtual void closeDialog() = 0;

protected:
    ~IPhoneRegAccountView() = default;
};

class PhoneRegAccount {
public:
    // `sendPhoneCode` is TuClientApp.SendPhoneCode (kind, number); it shows its own failures.
    PhoneRegAccount(std::unique_ptr<TQorGameSdk>& accountClient, IDialogs& dialogs,
                    std::function<bool(int, const QString&)> sendPhoneCode,
                    TickSource tickCount = systemTickCount);

    // The window's controls; the send button's caption "发送" is its normal caption.
    void setView(IPhoneRegAccountView* view) { view_ = view; }

    // Asks for a registration code for the number as typed; on success the countdown starts.
    void SendRegPhoneBtnClick();
    // Once a second while the countdown runs.
    void Timer1Timer();
    // Checks the input and registers; closes the dialog on success.
    void sbOKClick();
    void BtnCancelClick();

    QTimer& Timer1() { return Timer1_; }
    // The send button's caption now, for a window that shows the dialog again.
    const QString& sendCaption() const { return sendCaption_; }
    bool sendEnabled() const { return sendEnabled_; }

private:
    bool validate(const QString& phone, const QString& code);
    void registerPhone(const QString& phone, const QString& codeText);
    void setSendButton(const QString& caption, bool enabled);
    void message(const QString& text, bool information = false);

    std::unique_ptr<TQorGameSdk>& accountClient_;
    IDialogs& dialogs_;
    std::function<bool(int, const QString&)> sendPhoneCode_;
    TickSource tickCount_;
    IPhoneRegAccountView* view_ = nullptr;
    QTimer Timer1_;
    SmsCountdown countdown_;
    QString sendCaption_;
    bool sendEnabled_ = true;
};

} // namespace qor
