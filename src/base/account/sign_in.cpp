/*
 * Drives a sign-in from the request to the start. SendLogin sends either an SMS-code or a password
 * sign-in, depending on FboPhoneLogin in the shared SignInState. handleReply sorts the reply, and
 * handleAccepted reads the age status: it asks for real-name verification, refuses a minor, shows
 * the sub-account picker, or marks the player signed in and calls StartGame. outcome_ records how
 * the last attempt ended. SendPhoneCode requests SMS codes; for kind 5 it also sets FboPhoneLogin
 * and runs the phone button's countdown on miniTimer_, which PhoneCountdownTick drives.
 */
#include "account/sign_in.h"

#include "account/account_dialogs.h"
#include "account/account_reply.h"
#include "account/device_info.h"
#include "account/qor_game_sdk.h"
#include "account/sign_in_state.h"
#include "account/small_account_picker.h"
#include "common/dialogs.h"
#include "common/launcher_view.h"
#include "common/texts.h"
#include "common/url_opener.h"
#include "datfile/executable_structure.h"
#include "model/json_access.h"
#include "model/t_server_info.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QTimer>

#include <exception>

namespace qor {

namespace {

Q_LOGGING_CATEGORY(lcSignIn, "qor.account")

// An error of a step, with the text the player reads after "原因:".
struct StepError {
    QString text;
};

QString errorText(const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
}

} // namespace

SignIn::SignIn(Parts parts, Ports ports, QTimer& miniTimer, TickSource tickCount)
    : parts_(parts), ports_(ports), miniTimer_(miniTimer), tickCount_(std::move(tickCount)) {
    // Default device facts and id; both are assignable function members, so they can be replaced.
    deviceFacts = [](QSize screen) { return readDeviceFacts(screen.width(), screen.height()); };
    deviceId = [] { return qor::deviceId(); };
}

void SignIn::setView(IAccountView* account, IPhoneButtonView* phone) {
    accountView_ = account;
    phoneView_ = phone;
}

void SignIn::message(const QString& text, const QString& caption) {
    ports_.dialogs.messageBox(text, caption, IDialogs::Icon::Error, IDialogs::Buttons::Ok);
}

bool SignIn::refuse(SignInOutcome::Kind kind, const QString& detail, const QString& text,
                    const QString& caption) {
    outcome_ = {kind, detail};
    message(text, caption);
    return false;
}

bool SignIn::SendLogin(const QString& sID, const QString& sPW) {
    SignInState& state = parts_.state;
    // Outside the error handling below: a failure here goes to the caller.
    const QString deviceText =
        deviceInformationText(parts_.record, deviceFacts(screenSize ? screenSize() : QSize(0, 0)));
    // Set before the request, so the typed id remains in state.userName even when the sign-in
    // fails.
    state.userName = sID;
    outcome_ = {};
    try {
        if (!parts_.accountClient)
            throw StepError{texts::kAccountServiceMissing.toString()};
        const QString id = deviceId();
        QString reply;
        if (state.FboPhoneLogin) {
            qCInfo(lcSignIn) << "SMS-code sign-in";
            // The code is converted with a default of 0, so text that is no number is sent as 0.
            // The flag is cleared only after the call returns; if the call throws, the next
            // attempt is again an SMS-code sign-in.
            reply = parts_.accountClient->User_PhoneLogin(sID, json::toInt(sPW, 0));
            state.FboPhoneLogin = false;
        } else {
            qCInfo(lcSignIn) << "password sign-in";
            reply = parts_.accountClient->User_login(sID, sPW, id, deviceText);
        }
        return handleReply(reply);
    } catch (const StepError& e) {
        return refuse(SignInOutcome::Kind::Failed, e.text,
                      texts::kFailedBecause.toString().arg(texts::kSignInFailed, e.text),
                      texts::kHintCaption.toString());
    } catch (const std::exception& e) {
        return refuse(SignInOutcome::Kind::Failed, errorText(e),
                      texts::kFailedBecause.toString().arg(texts::kSignInFailed, errorText(e)),
                      texts::kHintCaption.toString());
    }
}

// Every reply but Success ends in refuse, which records the outcome, shows a message and returns
// false.
bool SignIn::handleReply(const QString& text) {
    const QString hint = texts::kHintCaption.toString();
    const AccountReply reply = classifyReply(text);
    switch (reply.kind) {
    case AccountReply::Kind::Empty:
        // Refused, timed out or an empty body: the same as a reply that is no JSON, and the
        // account is not remembered.
        qCWarning(lcSignIn) << "sign-in: no reply";
        return refuse(SignInOutcome::Kind::NoReply, {}, texts::kConnectFailed.toString(), hint);
    case AccountReply::Kind::NotJson:
        return refuse(SignInOutcome::Kind::NotJson, {}, texts::kConnectFailed.toString(), hint);
    case AccountReply::Kind::Exists:
        // Exists and Other both show the service's message; only Exists adds the sign-in-failed
        // prefix.
        return refuse(SignInOutcome::Kind::Refused, reply.msg,
                      texts::kSignInFailedPrefix.toString() + reply.msg, hint);
    case AccountReply::Kind::Other:
        return refuse(SignInOutcome::Kind::Refused, reply.msg, reply.msg, hint);
    case AccountReply::Kind::Success:
        break;
    }
    const std::optional<QJsonObject> data = json::object(reply.object, u"data");
    if (!data)
        return refuse(SignInOutcome::Kind::TokenMissing, {}, texts::kTokenMissing.toString(), hint);
    return handleAccepted(*data);
}

// Returns true whenever the reply was accepted, even when the game does not start. User id and
// token are stored before the age is read, so they are kept in every age case.
bool SignIn::handleAccepted(const QJsonObject& data) {
    SignInState& state = parts_.state;
    state.subAccountPending = true;
    state.chosenSubAccountId.clear();
    state.userId = json::text(data, u"uid");
    state.token = json::text(data, u"token");
    const qint32 age = json::integer(data, u"age_status");
    qCInfo(lcSignIn) << "sign-in accepted, age status" << age;

    if (age == 0) {
        outcome_ = {SignInOutcome::Kind::Unverified, {}};
        message(texts::kRealNameNeeded.toString(), texts::kRealNameCaption.toString());
        const QString verifyUrl = parts_.info.Modinfo().GetverifyUrl();
        if (!verifyUrl.isEmpty())
            ports_.urls.openUrl(verifyUrl + QStringLiteral("?gameid=") + parts_.record.GameId() +
                                QStringLiteral("&appid=") + QString::number(parts_.record.appid()));
        else if (accountDialogs_)
            accountDialogs_->showIdentification();
        return true;
    }
    if (age == 3) {
        outcome_ = {SignInOutcome::Kind::Minor, {}};
        message(texts::kMinorRefused.toString(), texts::kRealNameCaption.toString());
        return true;
    }
    if (age != 2) {
        // Any status other than 0, 2 or 3 stops here with the number as detail. Status 1, for
        // example, records OtherAge "1" and does not start.
        outcome_ = {SignInOutcome::Kind::OtherAge, QString::number(age)};
        return true;
    }

    const std::optional<QJsonObject> ext = json::object(data, u"ext");
    if (ext) {
        // A non-empty username in ext replaces the name typed for the sign-in.
        if (const QString name = json::text(*ext, u"username"); !name.isEmpty())
            state.userName = name;
        const std::optional<QJsonArray> list = json::array(*ext, u"small_list");
        // An account without sub-accounts plays as itself.
        if (list && !list->isEmpty()) {
            showSubAccounts(*list);
            // With sub-accounts, boLoginSucess and the start are left to the picker: SendSecLogin
            // sets the flag, and its start callback calls StartGame.
            return true;
        }
    }
    outcome_ = {SignInOutcome::Kind::Accepted, {}};
    state.boLoginSucess = true;
    if (StartGame)
        StartGame();
    return true;
}

void SignIn::showSubAccounts(const QJsonArray& list) {
    SignInState& state = parts_.state;
    QList<SubAccount> accounts;
    for (const QJsonValue& entry : list) {
        const QJsonObject object = entry.toObject();
        // A small_id that is not a number parses as 0.
        accounts.append({json::text(object, u"nickname"),
                         QStringView(json::text(object, u"small_id")).toLongLong()});
    }
    SmallAccountPicker picker(
        state, [this](const QString& id) { return SendSecLogin(id); },
        [this] {
            if (StartGame)
                StartGame();
        });
    picker.SelectSmaillAccount(accounts);
    if (accountDialogs_)
        accountDialogs_->showSubAccountPicker(picker);
    // The picker is a local object, so its choice is read right after showSubAccountPicker
    // returns.
    if (picker.confirmed()) {
        outcome_ = {SignInOutcome::Kind::SubAccount, state.chosenSubAccountId};
        return;
    }
    // Closed without a choice: the start ends here, and the next press signs in again.
    qCInfo(lcSignIn) << "sub-account picker closed without a choice";
    outcome_ = {SignInOutcome::Kind::PickerClosed, {}};
    // Clears the sign-in so that the next press signs in again rather than reusing a token.
    state.userId.clear();
    state.token.clear();
    state.chosenSubAccountId.clear();
    state.boLoginSucess = false;
}

bool SignIn::SendSecLogin(const QString& SecAccountId) {
    SignInState& state = parts_.state;
    // Refuses an empty choice, or a choice made before a sign-in stored a user id, without
    // changing state.
    if (SecAccountId.isEmpty() || state.userId.isEmpty())
        return false;
    // The service has no sub-account sign-in: the account's user id and token carry the
    // chosen sub-account, whose id the client is handed.
    state.chosenSubAccountId = SecAccountId;
    state.boLoginSucess = true;
    qCInfo(lcSignIn).noquote() << "sub-account chosen:" << SecAccountId;
    return true;
}

bool SignIn::SendPhoneCode(int nType, const QString& PhoneNumber) {
    const QString hint = texts::kHintCaption.toString();
    try {
        if (!parts_.accountClient)
            throw StepError{texts::kAccountServiceMissing.toString()};
        const AccountReply reply = classifyReply(parts_.accountClient->User_sendsms(PhoneNumber));
        switch (reply.kind) {
        // No reply returns false without a message, unlike SendLogin.
        case AccountReply::Kind::Empty:
            return false;
        case AccountReply::Kind::NotJson:
            message(texts::kConnectFailed.toString(), hint);
            return false;
        case AccountReply::Kind::Exists:
            message(texts::kSmsFailedPrefix.toString() + reply.msg, hint);
            return false;
        case AccountReply::Kind::Other:
            message(reply.msg, texts::kSmsCaption.toString());
            return false;
        case AccountReply::Kind::Success:
            break;
        }
        qCInfo(lcSignIn) << "SMS code sent, kind" << nType;
        // Only kind 5 with a phone button switches the next SendLogin to an SMS-code sign-in and
        // starts the button's countdown; other kinds just return true.
        if (nType == 5 && phoneView_ && phoneView_->hasPhoneButton()) {
            parts_.state.FboPhoneLogin = true;
            phoneView_->setPhoneButtonEnabled(false);
            phoneView_->setPhoneButtonCaption(countdown_.start(tickCount_()));
            miniTimer_.start();
        }
        return true;
    } catch (const StepError& e) {
        message(texts::kFailedBecause.toString().arg(texts::kSmsRequestFailed, e.text), hint);
    } catch (const std::exception& e) {
        message(texts::kFailedBecause.toString().arg(texts::kSmsRequestFailed, errorText(e)), hint);
    }
    return false;
}

void SignIn::PhoneLbMouseDown() {
    QString number;
    if (accountView_)
        number = accountView_->hasAccountEdit() ? accountView_->accountEditText()
                                                : accountView_->accountComboboxText();
    SendPhoneCode(5, number);
}

void SignIn::PhoneCountdownTick() {
    const quint32 now = tickCount_();
    const bool button = phoneView_ && phoneView_->hasPhoneButton();
    if (button)
        phoneView_->setPhoneButtonCaption(countdown_.caption(now));
    // The countdown and timer stop even when no phone button exists; only the button's restore
    // needs one.
    if (countdown_.passed(now)) {
        countdown_.stop();
        miniTimer_.stop();
        if (button) {
            phoneView_->setPhoneButtonEnabled(true);
            // The caption returns to the view's own hint, not to a fixed text.
            phoneView_->setPhoneButtonCaption(phoneView_->phoneButtonHint());
        }
    }
}

} // namespace qor
