/*
 * Runs the real-name verification dialog. sbOKClick reads the name and ID card number from the
 * view, checks them in two rounds, then submit sends them with the sign-in token through the
 * account client and acts on the reply's code and age status. OK is disabled while a request runs
 * and enabled again after correctable errors and in FormClose. An adult answer marks the sign-in
 * as succeeded and calls StartGame when it is set.
 */
#include "account/identification.h"

#include "account/account_reply.h"
#include "account/qor_game_sdk.h"
#include "account/sign_in_state.h"
#include "common/dialogs.h"
#include "common/texts.h"
#include "model/json_access.h"

#include <QLoggingCategory>

#include <exception>

namespace qor {

namespace {

Q_LOGGING_CATEGORY(lcIdentification, "qor.account")

// The error a step raised, as the player reads it.
struct StepError {
    QString text;
};

} // namespace

// The 17 digits are weighted, summed and taken modulo 11 to pick the check character:
// "11000000000000000" sums 7 + 9 = 16, and 16 mod 11 is 5, which gives '7'. A wrong length or any
// non-digit gives no character.
std::optional<QChar> idCardCheckCharacter(QStringView first17) {
    static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr char16_t kCheck[11] = {u'1', u'0', u'X', u'9', u'8', u'7',
                                            u'6', u'5', u'4', u'3', u'2'};
    if (first17.size() != 17)
        return std::nullopt;
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        const QChar c = first17[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        sum += (c.unicode() - u'0') * kWeights[i];
    }
    return QChar(kCheck[sum % 11]);
}

// The account client is held as a reference to its owning pointer, so a client created or replaced
// later is the one submit uses.
Identification::Identification(SignInState& state, std::unique_ptr<TQorGameSdk>& accountClient,
                               IDialogs& dialogs, QString appTitle)
    : state_(state), accountClient_(accountClient), dialogs_(dialogs),
      appTitle_(std::move(appTitle)) {}

void Identification::message(const QString& text, const QString& caption, bool information) {
    dialogs_.messageBox(text, caption,
                        information ? IDialogs::Icon::Information : IDialogs::Icon::Error,
                        IDialogs::Buttons::Ok);
}

// Only reached from sbOKClick after view_ was checked; each refusal moves focus to the box the
// player must correct.
bool Identification::firstValidation(const QString& name, const QString& number) {
    const auto refuse = [this](QStringView text, IIdentificationView::Box box) {
        dialogs_.messageBox(text.toString(), texts::kInputCaption.toString(), IDialogs::Icon::None,
                            IDialogs::Buttons::Ok);
        view_->focusBox(box);
        return false;
    };
    if (name.isEmpty())
        return refuse(texts::kNameMissing, IIdentificationView::Box::Name);
    if (number.isEmpty())
        return refuse(texts::kIdCardMissing, IIdentificationView::Box::IdCard);
    if (number.size() != 18)
        return refuse(texts::kIdCardLength, IIdentificationView::Box::IdCard);
    return true;
}

bool Identification::secondValidation(const QString& number) {
    const auto refuse = [this](const QString& text) {
        dialogs_.messageBox(text, appTitle_, IDialogs::Icon::None, IDialogs::Buttons::Ok);
        return false;
    };
    if (number.size() != 18)
        return refuse(texts::kIdCardLength18.toString());
    const std::optional<QChar> check = idCardCheckCharacter(QStringView(number).first(17));
    if (!check)
        return refuse(texts::kIdCardDigits.toString());
    // Exact: a lower-case "x" is refused.
    if (*check != number[17])
        return refuse(texts::kIdCardWrong.toString());
    return true;
}

void Identification::sbOKClick() {
    if (!view_)
        return;
    const QString name = view_->edNameText().trimmed();
    const QString number = view_->edPIDText().trimmed();
    if (!firstValidation(name, number) || !secondValidation(number))
        return;
    // Disabled before the request so the player cannot send it twice; it comes back on only where
    // the code below enables it.
    view_->setOkEnabled(false);
    try {
        submit(name, number);
    } catch (const StepError& e) {
        message(texts::kFailedBecause.toString().arg(texts::kRegisterFailed, e.text),
                texts::kHintCaption.toString());
        if (view_)
            view_->setOkEnabled(true);
    } catch (const std::exception& e) {
        message(texts::kFailedBecause.toString().arg(texts::kRegisterFailed,
                                                     QString::fromLocal8Bit(e.what())),
                texts::kHintCaption.toString());
        if (view_)
            view_->setOkEnabled(true);
    }
}

void Identification::submit(const QString& name, const QString& number) {
    if (!accountClient_)
        throw StepError{texts::kAccountServiceMissing.toString()};
    const AccountReply reply =
        classifyReply(accountClient_->User_Identification(name, number, state_.token));
    switch (reply.kind) {
    case AccountReply::Kind::Empty:
        return; // the button stays disabled until the dialog closes
    case AccountReply::Kind::NotJson:
        message(texts::kConnectFailed.toString(), texts::kHintCaption.toString());
        return;
    default:
        break;
    }
    // A rejecting code shows the service's msg and lets the player try again; the NotJson case
    // above and a missing data object below leave the button disabled.
    if (json::integer(reply.object, u"code") != 200) {
        message(texts::kIdentificationFailedPrefix.toString() + reply.msg,
                texts::kHintCaption.toString());
        view_->setOkEnabled(true);
        return;
    }
    const std::optional<QJsonObject> data = json::object(reply.object, u"data");
    if (!data)
        return;
    const qint32 age = json::integer(*data, u"age_status");
    qCInfo(lcIdentification) << "real-name verification answered, age status" << age;
    // Age status 2 completes the sign-in, and 3 only shows the minor notice. Any other status
    // shows nothing, but in every case the dialog closes.
    if (age == 2) {
        message(texts::kVerifiedAdult.toString(), texts::kHintCaption.toString(), true);
        state_.boLoginSucess = true;
        if (StartGame)
            StartGame();
    } else if (age == 3) {
        message(texts::kVerifiedMinor.toString(), texts::kHintCaption.toString());
    }
    view_->closeDialog();
}

void Identification::FormClose() {
    if (!view_)
        return;
    // Empties both boxes and enables OK again, undoing any disable that submit left behind.
    view_->clearBoxes();
    view_->setOkEnabled(true);
}

} // namespace qor
