// qorpack check edition: fetches the edition information and the server list of a .dat file
// and prints what the launcher's model makes of them.
#include "command.h"
#include "edition_fetch.h"

#include "account/qor_game_sdk.h"
#include "datfile/extension_block.h"
#include "model/json_access.h"
#include "model/load_error.h"
#include "model/t_server_info.h"
#include "model/whitelist.h"
#include "net/http_access.h"
#include "net/web_address.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace qor::pack {

namespace {

constexpr int kTimeoutMs = 30000;

QJsonObject report(const TServerInfo& info, const Whitelist& whitelist) {
    QJsonArray servers;
    for (qsizetype i = 0; i < info.ServerList().Count(); ++i) {
        const TServerItem& s = *info.ServerList().GetItem(i);
        servers.append(QJsonObject{
            {QStringLiteral("group"), s.FGroupName},
            {QStringLiteral("name"), s.FDisplayName},
            {QStringLiteral("host"), s.FHost},
            {QStringLiteral("gfhost"), s.FGFHost},
            {QStringLiteral("port"), s.FPort},
            {QStringLiteral("proxyport"), s.FProxyport},
            {QStringLiteral("state"), s.FState},
            {QStringLiteral("srvid"), s.Fsrvid},
            {QStringLiteral("mainsrvid"), s.FMainsrvid},
            {QStringLiteral("resHost"), s.FResHost},
            {QStringLiteral("resPort"), s.FResPort},
            {QStringLiteral("cocospc"), s.FCoCosPc},
            {QStringLiteral("pcSuffix"), s.FPcUrlsuffix},
            {QStringLiteral("cocosSuffix"), s.FcoCosPcUrlsuffix},
        });
    }
    const EditionExtras& edition = info.Modinfo().extras;
    const ServerListExtras& list = info.Srvlist().extras;
    return QJsonObject{
        {QStringLiteral("servers"), servers},
        {QStringLiteral("whitelist"), QJsonArray::fromStringList(whitelist.entries())},
        {QStringLiteral("subModID"), edition.subModId},
        {QStringLiteral("logo"), QJsonObject{{QStringLiteral("url"), edition.logoMiniUrl},
                                             {QStringLiteral("name"), edition.logoMiniName}}},
        {QStringLiteral("custom"),
         QJsonObject{{QStringLiteral("copyright1_pc"), list.copyright1Pc},
                     {QStringLiteral("copyright2_pc"), list.copyright2Pc},
                     {QStringLiteral("visible"), list.ageTipsVisible},
                     {QStringLiteral("clickTips"), list.ageTipsClickTips}}},
    };
}

int check(const QString& datPath) {
    int status = kOk;
    const std::optional<DatFileInfo> dat = readDat(datPath, &status);
    if (!dat)
        return status;
    const LauncherExtension extension = dat->extension
                                            ? LauncherExtension::fromJson(*dat->extension)
                                            : LauncherExtension::defaults();
    HttpAccess http;
    TServerInfo info(extension.resourceIp);
    if (const Result<QString> edition = fetchEdition(http, dat->record, info); !edition)
        return exitWith(kFailed, edition.error());

    const QString listAddress = info.Modinfo().GetServerLstUrl();
    if (listAddress.isEmpty())
        return exitWith(kFailed, QStringLiteral("the edition information names no server list"));
    HttpRequest listRequest;
    listRequest.url = webUrl(listAddress);
    if (listRequest.url.isEmpty())
        return exitWith(
            kFailed,
            QStringLiteral("server list %1: not an http or https address").arg(listAddress));
    listRequest.timeouts = {kTimeoutMs, kTimeoutMs};
    listRequest.wait = HttpWait::AllEvents;
    const Result<HttpResponse> list = http.send(listRequest);
    if (!list)
        return exitWith(kFailed,
                        QStringLiteral("server list %1: %2").arg(listAddress, list.error()));
    try {
        info.parseServerList(list->text());
    } catch (const ModelLoadError& e) {
        return exitWith(kFailed, QStringLiteral("server list %1: %2").arg(listAddress, e.reason()));
    }
    Whitelist whitelist;
    whitelist.add(info.Srvlist().extras.whitelist);
    if (info.Srvlist().needsWhitelistCheck()) {
        // The launcher's own account client tells the player's address.
        TQorGameSdk sdk(http, dat->record.appid(), dat->record.AppKey(),
                        json::toInt(info.Modinfo().GetGameID()), dat->record.Promoter(), extension);
        info.Srvlist().applyWhitelist(whitelist.contains(sdk.GetIp()));
    }
    info.appendServerRows();

    const QByteArray text = QJsonDocument(report(info, whitelist)).toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return kOk;
}

} // namespace

int checkEdition(const CommandLine& line) {
    if (line.args.size() != 2 || line.args[0] != u"--dat")
        return line.usageError(QStringLiteral("check edition takes --dat FILE.dat"));
    return check(line.args[1]);
}

} // namespace qor::pack
