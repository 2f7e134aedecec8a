// The rules of the real-name verification dialog (TFrmIdentification): the two checks of the
// name and the identity-card number (GB 11643-1999 check character included), the request with
// the sign-in token, and what its reply does: an adult continues the start, a minor stays held.
// The dialog is made once and shown for every sign-in that needs it; a window shows the boxes
// and forwards the button and the closing.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qor {

class IDialogs;
class TQorGameSdk;
struct SignInState;

// The check character of an 18-character identity-card number (ISO 7064 MOD 11-2 over the first
// 17 digits); nothing when those are not 17 digits.
std::optional<QChar> idCardCheckCharacter(QStringView first17);

// What the rules read and set on the dialog's window.
class IIdentificationView {
public:
    enum class Box { Name, IdCard };

    virtual QString edNameText() const = 0;
    virtual QString edPIDText() const = 0;
    virtual void clearBoxes() = 0;
    virtual void focusBox(Box box) = 0;
    virtual void setOkEnabled(bool enabled) = 0;
    // Hides the dialog (its closing runs FormClose).
    virtual void closeDialog() = 0;

protected:
    ~IIdentificationView() = default;
};

class Identification {
public:
    // `accountClient` may hold no client yet; `appTitle` is the caption of the second check's
    // messages.
    Identification(SignInState& state, std::unique_ptr<TQorGameSdk>& accountClient,
                   IDialogs& dialogs, QString appTitle);

    void setView(IIdentificationView* view) { view_ = view; }
    // The start operation an adult's verification continues with.
    std::function<void()> StartGame;

    // Checks the input, sends it and handles the reply.
    void sbOKClick();
    // The dialog closed: both boxes emptied, the button enabled.
    void FormClose();

private:
    bool firstValidation(const QString& name, const QString& number);
    bool secondValidation(const QString& number);
    void submit(const QString& name, const QString& number);
    void message(const QString& text, const QString& caption, bool information = false);

    SignInState& state_;
    std::unique_ptr<TQorGameSdk>& accountClient_;
    IDialogs& dialogs_;
    QString appTitle_;
    IIdentificationView* view_ = nullptr;
};

} // namespace qor
