// qorpack check start: the launcher's whole start chain without a window, with the launcher's
// own flows: the edition information, the server list and the probe, then the start button
// (update list, update window, required files, the sign-in with its sub-account and real-name
// dialogs answered from the options, launch phase). Replacements of the launcher and its .dat
// are decided, never carried out; the shortcut is reported, never made.
#include "answered_account_dialogs.h"
#include "command.h"
#include "headless_directory.h"
#include "option_account_view.h"
#include "start_events.h"

#include "account/identification.h"
#include "account/qor_game_sdk.h"
#include "account/sign_in.h"
#include "account/sign_in_state.h"
#include "app/client_start.h"
#include "common/url_opener.h"
#include "datfile/extension_block.h"
#include "directory/directory_state.h"
#include "launch/game_start.h"
#include "launch/required_files_release.h"
#include "model/json_access.h"
#include "model/t_server_info.h"
#include "model/t_server_item.h"
#include "model/t_server_list.h"
#include "model/t_srvlist.h"
#include "net/http_access.h"
#include "settings/game_settings.h"
#include "update/client_version_check.h"
#include "update/self_update.h"
#include "update/t_file_down_manager.h"
#include "update/update_addresses.h"
#include "update/update_list.h"
#include "update/upgrade_window_flow.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace qor::pack {

namespace {

struct StartOptions {
    QString dat, gameDir, user, password, srvid, realname, idcard;
    std::optional<qint64> subaccount; // a small_id
    bool launch = false;
};

void note(const QString& text) {
    std::fprintf(stderr, "qorpack: %s\n", qUtf8Printable(text));
}

// A page the sign-in opens (the real-name page) is named, not opened.
class NotedPages final : public IUrlOpener {
public:
    void openUrl(const QString& url) override {
        note(QStringLiteral("the page %1 (not opened)").arg(url));
    }
};

// Reports what the update list decided for the .dat or the launcher; true when the file would
// be replaced.
bool reportReplacement(const QString& what, const QString& installed,
                       const Result<ListedReplacement>& decided) {
    if (!decided) {
        note(QStringLiteral("the %1 %2 cannot be compared with the list: %3")
                 .arg(what, installed, decided.error()));
        return false;
    }
    switch (*decided) {
    case ListedReplacement::NotListed:
        return false;
    case ListedReplacement::Current:
        note(QStringLiteral("the list's %1 %2 is current").arg(what, installed));
        return false;
    case ListedReplacement::Replace:
        note(QStringLiteral("the list names a new %1 for %2: would be replaced (not done)")
                 .arg(what, installed));
        return true;
    }
    return false;
}

// The launcher of this .dat is the file the list names, in the .dat's folder; a missing one
// would be replaced.
Result<ListedReplacement> launcherDecision(const TServerInfo& info, const QString& path) {
    if (!info.FLoginVerURL.isEmpty() && !QFileInfo(path).isFile())
        return ListedReplacement::Replace;
    return SelfUpdate::checkLauncher(info, path);
}

// Why a start that signed in did not launch.
QString heldReason(const SignInOutcome& outcome, bool realNameSubmitted) {
    switch (outcome.kind) {
    case SignInOutcome::Kind::PickerClosed:
        return QStringLiteral("no sub-account chosen");
    case SignInOutcome::Kind::Unverified:
        // The dialog events show the verification's answer.
        return realNameSubmitted ? QStringLiteral("the real-name verification did not admit the "
                                                  "player")
                                 : QStringLiteral("real-name verification pending");
    case SignInOutcome::Kind::Minor:
        return QStringLiteral("a minor");
    case SignInOutcome::Kind::OtherAge:
        return QStringLiteral("age status %1").arg(outcome.detail);
    case SignInOutcome::Kind::NoReply:
        return QStringLiteral("the account service gave no reply");
    default:
        return QStringLiteral("signed in, but held");
    }
}

// How long the probe may take to connect and answer the challenge.
constexpr int kProbeWaitMs = 5000;

// The edition information and the server list, then the probe of the server with the given id
// (else the first of the list), as a click on its tree row does: it becomes the selected game
// server once the server's challenge has been answered.
Result<TServerItem*> chooseServer(HeadlessDirectory& directory, const QString& srvid) {
    if (directory.usesLocalServers())
        return fail(QStringLiteral("the .dat names no edition address"));
    if (const Status retrieved = directory.retrieve(); !retrieved)
        return fail(retrieved.error());
    const TServerList& servers = directory.info().ServerList();
    TServerItem* server = nullptr;
    for (qsizetype i = 0; i < servers.Count() && !server; ++i)
        if (srvid.isEmpty() || servers.GetItem(i)->Fsrvid == srvid)
            server = servers.GetItem(i);
    if (!server)
        return fail(srvid.isEmpty() ? QStringLiteral("the server list holds no server")
                                    : QStringLiteral("no server with id %1").arg(srvid));
    const ProbeOutcome probed = directory.probe(*server, kProbeWaitMs);
    if (!probed.connected || !probed.answered)
        return fail(QStringLiteral("the probe of %1:%2 did not succeed: %3")
                        .arg(probed.host)
                        .arg(probed.port)
                        .arg(probed.status));
    return server;
}

} // namespace

int checkStart(const CommandLine& line) {
    QStringList args = line.args;
    StartOptions o;
    o.launch = args.removeAll(QStringLiteral("--launch")) > 0;
    const Result<QHash<QString, QString>> parsed = parseOptions(args);
    if (!parsed)
        return line.usageError(parsed.error());
    const QStringList known = {"dat",   "game-dir",   "user",     "password",
                               "srvid", "subaccount", "realname", "idcard"};
    for (auto it = parsed->begin(); it != parsed->end(); ++it)
        if (!known.contains(it.key()))
            return line.usageError(QStringLiteral("check start takes no --%1").arg(it.key()));
    for (const char* name : {"dat", "game-dir", "user", "password"})
        if (!parsed->contains(QLatin1String(name)))
            return line.usageError(QStringLiteral("check start needs --%1").arg(name));
    if (parsed->contains("realname") != parsed->contains("idcard"))
        return line.usageError(QStringLiteral("--realname and --idcard go together"));
    o.dat = parsed->value("dat");
    o.gameDir = QDir(parsed->value("game-dir")).absolutePath() + u'/';
    o.user = parsed->value("user");
    o.password = parsed->value("password");
    o.srvid = parsed->value("srvid");
    o.realname = parsed->value("realname");
    o.idcard = parsed->value("idcard");
    if (parsed->contains("subaccount")) {
        bool number = false;
        o.subaccount = parsed->value("subaccount").toLongLong(&number);
        if (!number)
            return line.usageError(QStringLiteral("--subaccount takes a small_id"));
    }

    int status = kOk;
    const std::optional<DatFileInfo> dat = readDat(o.dat, &status);
    if (!dat)
        return status;
    if (!QDir().mkpath(o.gameDir))
        return exitWith(kFailed, QStringLiteral("%1: cannot create the folder").arg(o.gameDir));
    const LauncherExtension extension = dat->extension
                                            ? LauncherExtension::fromJson(*dat->extension)
                                            : LauncherExtension::defaults();

    StartEvents events;
    HeadlessDirectory directory(*dat);
    TServerInfo& info = directory.info();
    const auto finish = [&](const QString& outcome, const QString& reason) {
        events.result(outcome, reason);
        return outcome == u"launched" || outcome == u"ready" ? kOk : kFailed;
    };
    const Result<TServerItem*> chosen = chooseServer(directory, o.srvid);
    // The retrieval's and the probe's lines are status lines of the start like any other.
    for (qsizetype i = 0; i < directory.statusLines().size(); ++i)
        events.Print(directory.statusTypes().at(i), directory.statusLines().at(i));
    if (!chosen)
        return finish(QStringLiteral("failed"), chosen.error());
    const SelectedGameServer& server = directory.state().selected;
    TQorGameSdk* sdk = directory.accountClient();
    if (!sdk)
        return finish(QStringLiteral("failed"),
                      QStringLiteral("the edition made no account client"));
    note(QStringLiteral("server \"%1\" at %2:%3")
             .arg(server.title, server.address)
             .arg(server.port));

    // The process-wide values the start reads, for this one run.
    const QString launcherDir = QFileInfo(o.dat).absolutePath() + u'/';
    const bool cocosClientMode = directory.state().cocosClientMode;
    HttpAccess http;
    GameSettings settings;
    QStringList runningClients;
    TFileDownManager fileDownManager;
    GameStartState startState;
    bool filesReady = false;
    UpdateAddresses addresses;
    UpdateWindowState windowState;
    UpdateList updateList(info, addresses, events, launcherDir, extension.updateKey);
    std::unique_ptr<GameStart> start;

    // The launcher's sign-in with its account dialogs answered from the options; its
    // continuations run the start again, as the launcher's do.
    SignInState signInState;
    std::unique_ptr<TQorGameSdk>& accountClient = directory.accountClientHolder();
    QTimer miniTimer;
    NotedPages pages;
    SignIn signIn(SignIn::Parts{signInState, directory.processRecord(), info, accountClient},
                  SignIn::Ports{events, pages}, miniTimer);
    Identification identification(signInState, accountClient, events, dat->record.Title());
    AnsweredDialogs accountDialogs(
        identification, [&events](const QString& caption, const QString& text,
                                  const QString& answer) { events.dialog(caption, text, answer); });
    accountDialogs.subAccount = o.subaccount;
    if (parsed->contains("realname"))
        accountDialogs.realName = {o.realname, o.idcard};
    signIn.setAccountDialogs(&accountDialogs);
    signIn.StartGame = [&start] { start->StartGame(); };
    identification.StartGame = [&start] { start->StartGame(); };

    GameStartSeams s;
    s.userId = &signInState.userId;
    s.boLoginSucess = &signInState.boLoginSucess;
    s.serverTitle = &server.title;
    s.serverAddress = &server.address;
    s.readUpdateListUrl = [&] { return addresses.updateListUrl = dat->record.UpdateListURL(); };
    s.DoUpdate = [&](bool bo) { updateList.DoUpdate(bo); };
    s.ClinetVersionMd5 = [&] {
        ClientVersionCheck(info, addresses, http, events).ClinetVersionMd5(cocosClientMode);
    };
    s.DoHttp = [&] {
        TransferOptions transfer;
        transfer.connections = extension.downloadConnections;
        const UpgradeResult result =
            DoHttp(events, windowState,
                   UpgradeInput::forGame(info, addresses, dat->record, o.gameDir, cocosClientMode,
                                         extension.envKey),
                   transfer);
        note(QStringLiteral("update window: %1")
                 .arg(result.reason.isEmpty() ? QStringLiteral("done") : result.reason));
    };
    s.ReleaseRequiredFiles = [&]() -> Status {
        const Result<QList<RequiredFileOutcome>> released =
            RequiredFilesRelease(events).run(o.dat, dat->form, {o.gameDir, info.FResFolder});
        if (!released)
            return fail(released.error());
        for (const RequiredFileOutcome& outcome : *released)
            if (outcome.written)
                events.file(o.gameDir + outcome.target);
        return {};
    };
    s.CreateShortCut = [&]() -> Status {
        note(QStringLiteral("shortcut \"%1\" to %2 (not made)")
                 .arg(dat->record.sAppName(), o.gameDir + QFileInfo(o.dat).completeBaseName()));
        return {};
    };
    // Decided as the launcher decides, never carried out: the .dat against --dat, the launcher
    // against the file of the listed name beside it. As in the launcher, the .dat's replacement
    // ends the run only when the launcher is current; otherwise the launcher's own does.
    const auto launcherPath = [&] {
        return launcherDir + QFileInfo(info.FLoginVerFile).fileName();
    };
    s.UpdateDatFile = [&] {
        if (!reportReplacement(QStringLiteral(".dat"), o.dat,
                               SelfUpdate::checkDatFile(info, o.dat)))
            return false;
        const Result<ListedReplacement> launcher = launcherDecision(info, launcherPath());
        return launcher && *launcher != ListedReplacement::Replace;
    };
    s.UpdateMySelf = [&] {
        const QString path = launcherPath();
        return reportReplacement(QStringLiteral("launcher"), path, launcherDecision(info, path));
    };
    s.SendLogin = [&signIn](const QString& sID, const QString& sPW) {
        return signIn.SendLogin(sID, sPW);
    };
    s.requestTermination = [](const QString& reason) {
        note(QStringLiteral("the launcher would end here: %1").arg(reason));
    };
    s.clientEnvInputs = [&] {
        ClientEnvInputs in;
        in.fromRecord(dat->record);
        in.mainServerId = (*chosen)->FMainsrvid.toInt();
        setServerInputs(in, server, info.Srvlist());
        setSignInInputs(in, signInState);
        in.readDevice(0, 0);
        in.fromExtension(extension);
        return in;
    };
    s.startProcess = [&](const platform::ProcessStart& p) {
        if (!cocosClientMode)
            events.file(GetLauncherIniPath(launcherDir, o.gameDir));
        events.file(envFilePath(o.gameDir, cocosClientMode));
        QStringList arguments;
        for (const std::string& argument : p.arguments)
            arguments << QString::fromStdString(argument);
        events.start(QString::fromStdString(p.program), arguments,
                     QString::fromStdString(p.workingDir));
        return o.launch ? platform::startProcess(p) : platform::ProcessStartResult();
    };

    start = std::make_unique<GameStart>(
        GameStart::Parts{o.gameDir, launcherDir, cocosClientMode, settings, runningClients, info,
                         fileDownManager, startState, filesReady},
        GameStart::Ports{events, events}, std::move(s), dat->record.Title());
    OptionAccountView account(o.user, o.password);
    start->setAccountView(&account);
    start->StartGame();

    const StartOutcome& outcome = start->lastOutcome();
    switch (outcome.kind) {
    case StartOutcome::Kind::Launched:
        return finish(o.launch ? QStringLiteral("launched") : QStringLiteral("ready"),
                      outcome.reason);
    case StartOutcome::Kind::Refused:
        return finish(QStringLiteral("refused"), outcome.reason);
    case StartOutcome::Kind::SignedIn:
    case StartOutcome::Kind::None:
        return finish(QStringLiteral("refused"),
                      heldReason(signIn.lastOutcome(), accountDialogs.realNameSubmitted));
    case StartOutcome::Kind::Failed:
        break;
    }
    return finish(QStringLiteral("failed"), outcome.reason);
}

} // namespace qor::pack
