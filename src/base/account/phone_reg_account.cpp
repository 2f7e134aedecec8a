/*
 * Holds the rules of the phone registration dialog. The send button asks for an SMS code through
 * the injected sendPhoneCode callback; on success Timer1_ fires once a second and re-captions the
 * button from countdown_ until the countdown reports it has ended. The OK button checks the number
 * and code, then posts the registration through the shared account client. A reply ends in a
 * message box, and a reply carrying a data object also closes the dialog. The caption and enabled
 * state are cached so a window shown again can restore the button.
 */
#include "account/phone_reg_account.h"

#include "account/account_reply.h"
#include "account/qor_game_sdk.h"
#include "common/dialogs.h"
#include "common/texts.h"
#include "model/json_access.h"

#include <exception>

namespace qor {

namespace {

struct StepError {
    QString text;
};

} // namespace

PhoneRegAccount::PhoneRegAccount(std::unique_ptr<TQorGameSdk>& accountClient, IDialogs& dialogs,
                                 std::function<bool(int, const QString&)> sendPhoneCode,
                                 TickSource tickCount)
    : accountClient_(accountClient), dialogs_(dialogs), sendPhoneCode_(std::move(sendPhoneCode)),
      tickCount_(std::move(tickCount)), sendCaption_(texts::kSendCode.toString()) {
    // Ticks every 1000 ms; the countdown's own state decides when to stop, not a count of ticks.
    Timer1_.setInterval(1000);
    // The timer is a member, so the connection and the captured this end together when the object
    // is destroyed.
    QObject::connect(&Timer1_, &QTimer::timeout, [this] { Timer1Timer(); });
}

// Caches the state first so sendCaption() and sendEnabled() stay right while no window is
// attached.
void PhoneRegAccount::setSendButton(const QString& caption, bool enabled) {
    sendCaption_ = caption;
    sendEnabled_ = enabled;
    if (view_) {
        view_->setSendCaption(caption);
        view_->setSendEnabled(enabled);
    }
}

void PhoneRegAccount::message(const QString& text, bool information) {
    dialogs_.messageBox(text, texts::kHintCaption.toString(),
                        information ? IDialogs::Icon::Information : IDialogs::Icon::Error,
                        IDialogs::Buttons::Ok);
}

void PhoneRegAccount::SendRegPhoneBtnClick() {
    // Without a view nothing is sent; a refused request leaves the button and timer untouched,
    // since the callback shows its own failures.
    if (!view_ || !sendPhoneCode_(1, view_->edIDText()))
        return;
    Timer1_.start();
    setSendButton(countdown_.start(tickCount_()), false);
}

void PhoneRegAccount::Timer1Timer() {
    const quint32 now = tickCount_();
    // The caption is refreshed on every tick, including the last one, before the end is checked.
    setSendButton(countdown_.caption(now), false);
    if (countdown_.reached(now)) {
        countdown_.stop();
        // The end restores the normal caption and re-enables the button, so a new code can be
        // requested.
        setSendButton(texts::kSendCode.toString(), true);
        Timer1_.stop();
    }
}

// Expects view_ to be set; sbOKClick checks this before calling. Checks run in order and stop at
// the first failure, focusing the box at fault.
bool PhoneRegAccount::validate(const QString& phone, const QString& code) {
    const auto refuse = [this](QStringView text, IPhoneRegAccountView::Box box) {
        dialogs_.messageBox(text.toString(), texts::kInputCaption.toString(), IDialogs::Icon::None,
                            IDialogs::Buttons::Ok);
        view_->focusBox(box);
        return false;
    };
    if (phone.trimmed().isEmpty())
        return refuse(texts::kPhoneMissing, IPhoneRegAccountView::Box::Phone);
    // Counts trimmed characters: " 1380013800 " trims to 10 characters and is refused as too
    // short.
    if (phone.trimmed().size() < kMinPhoneDigits)
        return refuse(texts::kPhoneTooShort, IPhoneRegAccountView::Box::Phone);
    if (code.trimmed().isEmpty())
        return refuse(texts::kCodeMissing, IPhoneRegAccountView::Box::Code);
    return true;
}

void PhoneRegAccount::sbOKClick() {
    if (!view_)
        return;
    const QString phone = view_->edIDText();
    const QString code = view_->edPwdText();
    if (!validate(phone, code))
        return;
    // Untrimmed: a blank around the number is refused here.
    for (const QChar c : phone) {
        // A number such as "1380013800a" passes validate's length check but stops here.
        if (c < u'0' || c > u'9') {
            message(texts::kPhoneNotDigits.toString());
            view_->focusBox(IPhoneRegAccountView::Box::Phone);
            return;
        }
    }
    // Only StepError and std::exception are caught; both become a "registration failed" message
    // with the reason.
    try {
        registerPhone(phone, code);
    } catch (const StepError& e) {
        message(texts::kFailedBecause.toString().arg(texts::kRegisterFailed, e.text));
    } catch (const std::exception& e) {
        message(texts::kFailedBecause.toString().arg(texts::kRegisterFailed,
                                                     QString::fromLocal8Bit(e.what())));
    }
}

void PhoneRegAccount::registerPhone(const QString& phone, const QString& codeText) {
    bool number = false;
    // Trimmed, base 10: " 123 " gives 123, while "12a" fails and names the code as typed in the
    // error.
    const qint32 code = codeText.trimmed().toInt(&number, 10);
    if (!number)
        throw StepError{texts::kNotANumber.toString().arg(codeText)};
    if (!accountClient_)
        throw StepError{texts::kAccountServiceMissing.toString()};
    const AccountReply reply =
        classifyReply(accountClient_->User_PhoneReg(phone, code, QString(), QString()));
    switch (reply.kind) {
    case AccountReply::Kind::Empty:
        // No reply shows nothing here.
        return;
    case AccountReply::Kind::NotJson:
        message(texts::kConnectFailed.toString());
        return;
    case AccountReply::Kind::Exists:
        message(texts::kRegisterFailedPrefix.toString() + reply.msg);
        return;
    case AccountReply::Kind::Success:
        // Success alone is not enough: without a data object the player sees the token-missing
        // message and the dialog stays open.
        if (!json::object(reply.object, u"data")) {
            message(texts::kTokenMissing.toString());
            return;
        }
        message(texts::kRegistered.toString(), true);
        view_->closeDialog();
        return;
    case AccountReply::Kind::Other:
        message(reply.msg);
        return;
    }
}

void PhoneRegAccount::BtnCancelClick() {
    if (view_)
        view_->closeDialog();
}

} // namespace qor
