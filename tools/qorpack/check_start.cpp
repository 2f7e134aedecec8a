// qorpack check start: the launcher's whole start chain without a window, with the launcher's
// own flows: the edition information, the server list and the server, then the start button
// (update list, update window, required files, sign-in, launch phase). Replacements of the
// launcher and its .dat are decided, never carried out; the shortcut is reported, never made.
#include "command.h"
#include "edition_fetch.h"
#include "start_events.h"

#include "account/device_info.h"
#include "account/qor_game_sdk.h"
#include "datfile/extension_block.h"
#include "launch/game_start.h"
#include "launch/required_files_release.h"
#include "model/json_access.h"
#include "model/load_error.h"
#include "model/t_server_info.h"
#include "model/t_server_item.h"
#include "model/t_server_list.h"
#include "model/t_srvlist.h"
#include "net/http_access.h"
#include "net/http_request.h"
#include "settings/game_settings.h"
#include "update/client_version_check.h"
#include "update/t_file_down_manager.h"
#include "update/update_addresses.h"
#include "update/update_list.h"
#include "update/upgrade_window_flow.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cstdio>

namespace qor::pack {

namespace {

struct StartOptions {
    QString dat, gameDir, user, password, srvid, subaccount, realname, idcard;
    bool launch = false;
};

// The server the start uses, as the selected game server.
struct ChosenServer {
    QString title, address, resHost, targetAddress;
    qint32 port = 0, resPort = 0, targetPort = 0, protectedHost = 0, mainServerId = 0;
};

void note(const QString& text) {
    std::fprintf(stderr, "qorpack: %s\n", qPrintable(text));
}

// The edition information and the server list, and the server with the given id or else the
// first of the list. The game-server probe and its challenge join here with the directory's
// headless flow; until then the list's own host and port stand for the probe's result.
Result<ChosenServer> chooseServer(HttpAccess& http, const DatFileInfo& dat, TServerInfo& info,
                                  const QString& srvid) {
    if (usesLocalServers(dat.record))
        return fail(QStringLiteral("the .dat names no edition address"));
    if (const Result<QString> edition = fetchEdition(http, dat.record, info); !edition)
        return fail(edition.error());
    const QString listUrl = info.Modinfo().GetServerLstUrl();
    HttpRequest request;
    request.url = QUrl(listUrl);
    const Result<HttpResponse> list = http.send(request);
    if (!list || list->status != 200)
        return fail(
            QStringLiteral("server list %1: %2")
                .arg(listUrl, list ? QStringLiteral("HTTP %1").arg(list->status) : list.error()));
    try {
        info.parseServerList(list->text());
    } catch (const ModelLoadError& e) {
        return fail(QStringLiteral("server list %1: %2").arg(listUrl, e.reason()));
    }
    // No white-list check: the check sees the servers every player sees.
    info.appendServerRows();
    const TServerList& servers = info.ServerList();
    for (qsizetype i = 0; i < servers.Count(); ++i) {
        const TServerItem* server = servers.GetItem(i);
        if (!server || (!srvid.isEmpty() && server->Fsrvid != srvid))
            continue;
        ChosenServer chosen;
        chosen.title = server->FDisplayName;
        chosen.protectedHost = server->FGFHost.isEmpty() ? 0 : 1;
        chosen.address = chosen.protectedHost ? server->FGFHost : server->FHost;
        chosen.port = server->FPort;
        chosen.targetAddress = server->FHost;
        chosen.targetPort = server->FPort;
        chosen.resHost = server->FResHost;
        chosen.resPort = server->FResPort;
        chosen.mainServerId = server->FMainsrvid.toInt();
        return chosen;
    }
    return fail(srvid.isEmpty() ? QStringLiteral("the server list holds no server")
                                : QStringLiteral("no server with id %1").arg(srvid));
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
    o.subaccount = parsed->value("subaccount");
    o.realname = parsed->value("realname");
    o.idcard = parsed->value("idcard");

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
    HttpAccess http;
    TServerInfo info(extension.resourceIp);
    const auto finish = [&](const QString& outcome, const QString& reason) {
        events.result(outcome, reason);
        return outcome == u"launched" || outcome == u"ready" ? kOk : kFailed;
    };
    const Result<ChosenServer> server = chooseServer(http, *dat, info, o.srvid);
    if (!server)
        return finish(QStringLiteral("failed"), server.error());
    note(QStringLiteral("server \"%1\" at %2:%3")
             .arg(server->title, server->address)
             .arg(server->port));

    // The process-wide values the start reads, for this one run.
    const QString launcherDir = QFileInfo(o.dat).absolutePath() + u'/';
    bool cocosClientMode = false;
    GameSettings settings;
    QStringList runningClients;
    TFileDownManager fileDownManager;
    GameStartState startState;
    UpdateAddresses addresses;
    UpdateWindowState windowState;
    QString userId, userName, token;
    bool boLoginSucess = false;
    const qint32 gameId = json::toInt(info.Modinfo().GetGameID());
    TQorGameSdk sdk(http, dat->record.appid(), dat->record.AppKey(), gameId, dat->record.Promoter(),
                    extension);
    UpdateList updateList(info, addresses, events, launcherDir, extension.updateKey);
    std::unique_ptr<GameStart> start;

    GameStartSeams s;
    s.userId = &userId;
    s.boLoginSucess = &boLoginSucess;
    s.serverTitle = &server->title;
    s.serverAddress = &server->address;
    s.readUpdateListUrl = [&] { return addresses.updateListUrl = dat->record.UpdateListURL(); };
    s.DoUpdate = [&](bool bo) { updateList.DoUpdate(bo); };
    s.ClinetVersionMd5 = [&] {
        ClientVersionCheck(info, addresses, http, events).ClinetVersionMd5(cocosClientMode);
    };
    s.DoHttp = [&] {
        UpgradeInput input = UpgradeInput::fromModel(info, addresses);
        input.gameDir = o.gameDir;
        input.cocosMode = cocosClientMode;
        input.appid = dat->record.appid();
        input.promoter = dat->record.Promoter();
        input.envKey = extension.envKey;
        const UpgradeResult result = DoHttp(events, windowState, input);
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
    // The stand-in sign-in: the account service's answer decides; the sign-in flow with its
    // sub-account and real-name branches takes its place once it is connected.
    s.SendLogin = [&](const QString& sID, const QString& sPW) {
        const QString reply = sdk.User_login(
            sID, sPW, deviceId(), deviceInformationText(dat->record, readDeviceFacts(0, 0)));
        const QJsonObject object = QJsonDocument::fromJson(reply.toUtf8()).object();
        const QJsonObject data = object.value("data").toObject();
        if (json::integer(object, u"code") != 200 || data.value("uid").toString().isEmpty()) {
            events.messageBox(object.value("msg").toString(reply), QStringLiteral("提示"),
                              IDialogs::Icon::Error, IDialogs::Buttons::Ok);
            return false;
        }
        userId = data.value("uid").toString();
        token = data.value("token").toString();
        userName = sID;
        boLoginSucess = true;
        start->StartGame();
        return true;
    };
    s.clientEnvInputs = [&] {
        ClientEnvInputs in;
        in.fromRecord(dat->record);
        in.mainServerId = server->mainServerId;
        in.serverTitle = server->title;
        in.serverName = server->title;
        in.serverAddress = server->address;
        in.serverPort = server->port;
        in.resourceHost = server->resHost;
        in.resourcePort = server->resPort;
        in.targetAddress = server->targetAddress;
        in.targetPort = server->targetPort;
        in.protectedHost = server->protectedHost;
        in.userName = userName;
        in.userId = userId;
        in.token = token;
        in.resUrlWin = info.Srvlist().FresURL_win;
        in.resVerPc = info.Srvlist().FresVerPc;
        in.gmPcResUrl = info.Srvlist().FgmPcResURL;
        in.gmResVerWin = info.Srvlist().FgmResVerWin;
        in.readDevice(0, 0);
        in.payApi = extension.payApi;
        in.sdkDomain = extension.sdkDomain;
        in.envKey = extension.envKey;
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
                         fileDownManager, startState},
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
        return finish(QStringLiteral("refused"), QStringLiteral("signed in, but held"));
    case StartOutcome::Kind::Failed:
        break;
    }
    return finish(QStringLiteral("failed"), outcome.reason);
}

} // namespace qor::pack
