// The sign-in flow: SendLogin with the password or an SMS code and every outcome of its reply,
// the sub-account sign-in (SendSecLogin), and the SMS-code request of the main window with its
// countdown on FMiniTimer. It sees the main window through the account and SMS-button ports and
// opens the account dialogs through IAccountDialogs; a finished sign-in continues through
// `StartGame` (the start operation), which the application layer hands in.
#pragma once

#include "account/tick_count.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QJsonArray;
class QJsonObject;
class QTimer;

namespace qor {

class ExecutableStructure;
class IAccountDialogs;
class IAccountView;
class IDialogs;
class IPhoneButtonView;
class IUrlOpener;
class TQorGameSdk;
class TServerInfo;
struct DeviceFacts;
struct SignInState;

// How the last SendLogin ended, for tools and logs.
struct SignInOutcome {
    enum class Kind {
        None,         // no sign-in yet
        NoReply,      // refused, timed out or empty: "连接服务器失败."
        NotJson,      // "连接服务器失败."
        Refused,      // a msg with "存在" or without "成功": `detail` is the msg
        TokenMissing, // success without data
        Failed,       // an error: `detail` says which
        Unverified,   // age status 0: the page or the dialog
        Minor,        // age status 3
        OtherAge,     // another age status: `detail` is it
        Accepted,     // the start continued with the account's own user id
        SubAccount,   // the start continued as the chosen sub-account (`detail`)
        PickerClosed, // the picker closed without a choice: the start was cancelled
    };
    Kind kind = Kind::None;
    QString detail;
};

class SignIn {
public:
    struct Parts {
        SignInState& state;
        const ExecutableStructure& record; // the process copy of the configuration record
        const TServerInfo& info;           // the edition's verifyURL
        // Made by the edition information; none before.
        std::unique_ptr<TQorGameSdk>& accountClient;
    };
    struct Ports {
        IDialogs& dialogs;
        IUrlOpener& urls;
    };

    // `miniTimer` is FMiniTimer (1000 ms); its ticks must reach PhoneCountdownTick.
    SignIn(Parts parts, Ports ports, QTimer& miniTimer, TickSource tickCount = systemTickCount);

    // The main window's account controls and SMS button; none before the window exists.
    void setView(IAccountView* account, IPhoneButtonView* phone);
    // The account dialogs; without them a picker counts as closed and no dialog shows.
    void setAccountDialogs(IAccountDialogs* dialogs) { accountDialogs_ = dialogs; }

    // The start operation a finished sign-in continues with.
    std::function<void()> StartGame;
    // The primary screen's size for the device information; 0 x 0 without one.
    std::function<QSize()> screenSize;
    // The device information and device id; the readings of this PC unless replaced.
    std::function<DeviceFacts(QSize screen)> deviceFacts;
    std::function<QString()> deviceId;

    // Signs in; false when the service refused, the reply was unreadable or an error occurred
    // (a message has been shown), true otherwise (also for an empty reply and a held start).
    bool SendLogin(const QString& sID, const QString& sPW);
    // The sub-account sign-in of the picker: the chosen id is recorded, the user id and token
    // of the account's reply stay, and the start may launch. False when nothing was chosen.
    bool SendSecLogin(const QString& SecAccountId);
    // Asks for an SMS code: kind 5 for sign-in from the main window (switches it into SMS
    // sign-in and starts the countdown), 1 for phone registration. True on success.
    bool SendPhoneCode(int nType, const QString& PhoneNumber);
    // The SMS button's mouse-down: a sign-in code for the number in the account edit, else in
    // the account drop-down.
    void PhoneLbMouseDown();
    // FMiniTimer's tick.
    void PhoneCountdownTick();

    const SignInOutcome& lastOutcome() const { return outcome_; }

private:
    bool handleReply(const QString& reply);
    bool handleAccepted(const QJsonObject& data);
    void showSubAccounts(const QJsonArray& list);
    void message(const QString& text, const QString& caption);
    bool refuse(SignInOutcome::Kind kind, const QString& detail, const QString& text,
                const QString& caption);

    Parts parts_;
    Ports ports_;
    QTimer& miniTimer_;
    TickSource tickCount_;
    IAccountView* accountView_ = nullptr;
    IPhoneButtonView* phoneView_ = nullptr;
    IAccountDialogs* accountDialogs_ = nullptr;
    SmsCountdown countdown_;
    SignInOutcome outcome_;
};

} // namespace qor
