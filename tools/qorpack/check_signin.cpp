// qorpack check signin: the launcher's retrieval and sign-in flow without a window. The flow is
// the launcher's own (TuClientApp and the account classes of base); what a window would show
// goes to stdout as one JSON event per line, and the dialogs are answered from the options.
#include "answered_account_dialogs.h"
#include "command.h"
#include "headless_directory.h"

#include "account/identification.h"
#include "account/qor_game_sdk.h"
#include "account/sign_in.h"
#include "account/sign_in_state.h"
#include "app/client_app.h"
#include "app/launcher_state.h"
#include "common/dialogs.h"
#include "common/launcher_view.h"
#include "common/texts.h"
#include "common/url_opener.h"
#include "datfile/extension_block.h"
#include "launch/game_start.h"
#include "model/json_access.h"
#include "model/t_server_info.h"
#include "net/http_access.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <optional>

namespace qor::pack {

namespace {

// Each event is one compact JSON object on a line of its own, flushed at once.
void event(const QJsonObject& object) {
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

void statusEvent(const char* type, const QString& text) {
    event({{"event", "status"}, {"type", type}, {"text", text}});
}

void dialogEvent(const QString& caption, const QString& text, const QString& answer) {
    event({{"event", "dialog"}, {"caption", caption}, {"text", text}, {"answer", answer}});
}

// Every message box is answered with its only button.
class EventDialogs final : public IDialogs {
public:
    // Ok and OkCancel are both answered Ok, and every other button set is answered Yes. Either way
    // a dialog event records the caption, the text and the answer given.
    Answer messageBox(const QString& text, const QString& caption, Icon, Buttons buttons) override {
        const bool ok = buttons == Buttons::Ok || buttons == Buttons::OkCancel;
        dialogEvent(caption, text, ok ? QStringLiteral("ok") : QStringLiteral("yes"));
        return ok ? Answer::Ok : Answer::Yes;
    }
};

class EventPages final : public IUrlOpener {
public:
    // Instead of opening the page, reports its address as a page event.
    void openUrl(const QString& url) override { event({{"event", "page"}, {"url", url}}); }
};

// The outcome text and the reason that the final result event carries.
struct Verdict {
    const char* outcome;
    QString reason;
};

// A launch that was reached overrides every sign-in outcome. Accepted and SubAccount leave the
// switch, and the verdict then depends on boLoginSucess: "signed-in" when it is set, else "held",
// with an empty reason in both cases. For example, OtherAge with detail "3" gives "held" and "age
// status 3". The exit status depends only on launched, so a "signed-in" verdict without a launch
// still exits with kFailed.
Verdict verdictOf(const SignInOutcome& outcome, const SignInState& state, bool launched) {
    using Kind = SignInOutcome::Kind;
    if (launched)
        return {"signed-in", {}};
    switch (outcome.kind) {
    case Kind::Refused:
        return {"refused", outcome.detail};
    case Kind::TokenMissing:
        return {"refused", texts::kTokenMissing.toString()};
    case Kind::NotJson:
        return {"failed", texts::kConnectFailed.toString()};
    case Kind::NoReply:
        return {"failed", QStringLiteral("no reply")};
    case Kind::Failed:
        return {"failed", outcome.detail};
    case Kind::None:
        return {"failed", QStringLiteral("no sign-in was sent")};
    case Kind::Unverified:
        return {"held", QStringLiteral("real-name verification pending")};
    case Kind::Minor:
        return {"held", QStringLiteral("a minor")};
    case Kind::OtherAge:
        return {"held", QStringLiteral("age status %1").arg(outcome.detail)};
    case Kind::PickerClosed:
        return {"held", QStringLiteral("no sub-account chosen")};
    case Kind::Accepted:
    case Kind::SubAccount:
        break;
    }
    return {state.boLoginSucess ? "signed-in" : "held", {}};
}

} // namespace

int checkSignin(const CommandLine& line) {
    const Result<QHash<QString, QString>> parsed = parseOptions(line.args);
    if (!parsed)
        return line.usageError(parsed.error());
    const QHash<QString, QString>& options = *parsed;
    // Required options are checked first and unknown ones after, so a missing --dat is reported
    // even when an unknown option is also given.
    for (const char* name : {"dat", "user", "password"})
        if (!options.contains(name))
            return line.usageError(QStringLiteral("check signin needs --%1").arg(name));
    const QStringList known{"dat", "user", "password", "subaccount", "realname", "idcard"};
    for (auto it = options.begin(); it != options.end(); ++it)
        if (!known.contains(it.key()))
            return line.usageError(QStringLiteral("check signin takes no --%1").arg(it.key()));
    // The real name and the ID card number must be given together or not at all.
    if (options.contains("realname") != options.contains("idcard"))
        return line.usageError(QStringLiteral("--realname and --idcard go together"));
    std::optional<qint64> subAccount;
    if (options.contains("subaccount")) {
        bool number = false;
        // Text that is not a number, such as "abc", clears the flag and makes this a usage error.
        subAccount = options.value("subaccount").toLongLong(&number);
        if (!number)
            return line.usageError(QStringLiteral("--subaccount takes a small_id"));
    }

    int status = kOk;
    const std::optional<DatFileInfo> dat = readDat(options.value("dat"), &status);
    if (!dat)
        return status;

    HttpAccess http;
    // The state carries the .dat's record and title, so that TuClientApp works from them as the
    // launcher would.
    LauncherState state;
    state.config.record = dat->record;
    state.windowTitle = dat->record.Title();
    EventDialogs dialogs;
    TuClientApp app(state, dialogs);

    // The launcher's retrieval, which makes the account client from the edition information.
    HeadlessDirectory directory(*dat);
    qint32 gameId = 0;
    // Local test servers skip the edition retrieval entirely. The game id then comes from the
    // record, and no verify URL is copied into the app.
    if (directory.usesLocalServers()) {
        std::fputs("qorpack: the .dat uses the local test servers, which have no edition "
                   "information; the record's GameId stands in\n",
                   stderr);
        gameId = json::toInt(dat->record.GameId());
    } else {
        const Status edition = directory.retrieveEdition();
        // Replays the retrieval's status lines as status events. A line without a stored type
        // counts as normal, because value() falls back to mtNormal.
        for (qsizetype i = 0; i < directory.statusLines().size(); ++i) {
            const TMessageType type = directory.statusTypes().value(i, mtNormal);
            statusEvent(type == mtError      ? "error"
                        : type == mtWaringin ? "warning"
                                             : "normal",
                        directory.statusLines()[i]);
        }
        // Without an account client the run ends here with an empty uid. The reason is the
        // retrieval's error when the retrieval failed, else "no account service".
        if (!directory.accountClient()) {
            const QString reason = edition ? QStringLiteral("no account service") : edition.error();
            event({{"event", "result"}, {"outcome", "failed"}, {"uid", ""}, {"reason", reason}});
            return kFailed;
        }
        gameId = directory.accountClient()->gameId();
        app.serverInfo().Modinfo().ModeItemAray.verifyURL =
            directory.info().Modinfo().GetverifyUrl();
    }
    // The account client uses the game id found above, with the .dat's extension block when it has
    // one, else the defaults.
    state.accountClient = std::make_unique<TQorGameSdk>(
        http, dat->record.appid(), dat->record.AppKey(), gameId, dat->record.Promoter(),
        dat->extension ? LauncherExtension::fromJson(*dat->extension)
                       : LauncherExtension::defaults());

    EventPages pages;
    // Sub-account and real-name dialogs are answered from the options, and each answer is reported
    // through dialogEvent.
    AnsweredDialogs accountDialogs(app.identification(), dialogEvent);
    accountDialogs.subAccount = subAccount;
    if (options.contains("realname"))
        accountDialogs.realName = {options.value("realname"), options.value("idcard")};
    app.setUrlOpener(&pages);
    app.setAccountDialogs(&accountDialogs);
    // The sign-in stops where the start would continue: a continuation reached signed in is the
    // launch the start would run.
    bool launched = false;
    // Replaces the start continuation of both the sign-in and the identification. A launch is
    // recorded only when the stage is SignedIn, so a continuation reached in any other stage
    // leaves launched false.
    const auto recordLaunch = [&state, &launched] {
        if (signInStage(state.signIn) == SignInStage::SignedIn)
            launched = true;
    };
    app.signIn().StartGame = recordLaunch;
    app.identification().StartGame = recordLaunch;

    // The start's input checks, then the sign-in.
    const QString user = options.value("user");
    const QString password = options.value("password");
    state.settings.currentAccount = user;
    // A refused account or password goes out as an error message box, which prints a dialog event,
    // and no login is sent. The verdict then comes from whatever lastOutcome reports.
    if (const std::optional<QString> refusal = typedAccountRefusal(user, password))
        dialogs.messageBox(*refusal, texts::kHintCaption.toString(), IDialogs::Icon::Error,
                           IDialogs::Buttons::Ok);
    else
        app.SendLogin(user, password);

    // The uid is printed only for a launch. Every other verdict prints an empty one.
    const Verdict verdict = verdictOf(app.signIn().lastOutcome(), state.signIn, launched);
    event({{"event", "result"},
           {"outcome", verdict.outcome},
           {"uid", launched ? state.signIn.userId : QString()},
           {"reason", verdict.reason}});
    return launched ? kOk : kFailed;
}

} // namespace qor::pack
