// qorpack check edition: fetches the edition information and the server list of a .dat file
// and prints what the launcher's model makes of them.
#include "command.h"

#include "account/qor_game_sdk.h"
#include "app/launcher_state.h"
#include "codec/ansi_text.h"
#include "datfile/dat_file.h"
#include "model/json_access.h"
#include "model/load_error.h"
#include "model/t_server_info.h"
#include "net/http_wait.h"
#include "net/web_address.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstdio>

namespace qorpack {

using namespace qor;

namespace {

constexpr int kTimeoutMs = 30000;
const QByteArray kEditionAgent = "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0";

struct Fetched {
    QByteArray body;
    QByteArray charset; // as the response declares it; empty when it does not
};

// One GET. HTTP error statuses are not failures: their body is the answer like any other.
// Only http and https are fetched, so that a document cannot point the tool at local files.
std::optional<Fetched> get(const QString& address, const QByteArray& agent, QString* error) {
    const QUrl url = webUrl(address);
    if (url.isEmpty()) {
        *error = QStringLiteral("%1: not an http or https address").arg(address);
        return std::nullopt;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    if (!agent.isEmpty()) {
        request.setHeader(QNetworkRequest::UserAgentHeader, agent);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setRawHeader("Cache-Control", "no-cache");
    }
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    const HttpOutcome outcome =
        waitForReply(*reply, {kTimeoutMs, kTimeoutMs}, QEventLoop::AllEvents);
    if (!outcome.answered) {
        *error = QStringLiteral("%1: %2").arg(address, reply->errorString());
        return std::nullopt;
    }
    Fetched fetched{outcome.body, {}};
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match =
        charset.match(reply->header(QNetworkRequest::ContentTypeHeader).toString());
    if (match.hasMatch())
        fetched.charset = match.captured(1).toLatin1();
    return fetched;
}

// The edition information is read in the ANSI code page; the server list by its declared
// character set, UTF-8 when it declares none (or one nobody knows).
QString listText(const Fetched& fetched) {
    if (!fetched.charset.isEmpty()) {
        QStringDecoder decoder(fetched.charset.constData());
        if (decoder.isValid())
            return decoder.decode(fetched.body);
    }
    return QString::fromUtf8(fetched.body);
}

QJsonObject report(const TServerInfo& info, const LauncherState& state) {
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
    return QJsonObject{
        {QStringLiteral("servers"), servers},
        {QStringLiteral("whitelist"), QJsonArray::fromStringList(state.whitelist())},
        {QStringLiteral("subModID"), state.subModID},
        {QStringLiteral("logo"), QJsonObject{{QStringLiteral("url"), state.logoMiniUrl},
                                             {QStringLiteral("name"), state.logoMiniName}}},
        {QStringLiteral("custom"),
         QJsonObject{{QStringLiteral("copyright1_pc"), state.copyright1_pc},
                     {QStringLiteral("copyright2_pc"), state.copyright2_pc},
                     {QStringLiteral("visible"), state.agetipsVisible},
                     {QStringLiteral("clickTips"), state.agetipsClickTips}}},
    };
}

// For now each edition address in turn with a plain GET: the first that answers with an
// edition the model accepts wins; then its server list.
int check(const QString& datPath) {
    int status = kOk;
    const std::optional<DatFileInfo> dat = readDat(datPath, &status);
    if (!dat)
        return status;
    QString error;

    LauncherState state;
    state.datPath = datPath;
    state.exeInfo = dat->record;
    if (dat->extension)
        state.extension = LauncherExtension::fromJson(*dat->extension);
    TServerInfo info(state);

    QStringList failures;
    bool loaded = false;
    for (const ExeField field :
         {ExeField::ServerListURL, ExeField::ServerListURL2, ExeField::ServerListURL3}) {
        const QString address = dat->record.text(field);
        if (address.isEmpty()) {
            failures << QStringLiteral("%1 is empty").arg(exeFieldInfo(field).name);
            continue;
        }
        const std::optional<Fetched> fetched = get(address, kEditionAgent, &error);
        if (!fetched) {
            failures << error;
            continue;
        }
        info.Clear();
        try {
            info.LoadModInfoFromJSONString(fromAnsi(fetched->body));
            loaded = true;
            break;
        } catch (const ModelLoadError& e) {
            failures << QStringLiteral("%1: %2").arg(address, e.reason());
        }
    }
    if (!loaded)
        return fail(kFailed,
                    QStringLiteral("no edition information: %1").arg(failures.join(u"; ")));

    const QString listAddress = info.Modinfo().GetServerLstUrl();
    if (listAddress.isEmpty())
        return fail(kFailed, QStringLiteral("the edition information names no server list"));
    const std::optional<Fetched> list = get(listAddress, QByteArray(), &error);
    if (!list)
        return fail(kFailed, QStringLiteral("server list: %1").arg(error));
    // The launcher's own account client tells the player's address for the whitelist.
    TQorGameSdk sdk(dat->record.appid(), dat->record.AppKey(),
                    json::toInt(info.Modinfo().GetGameID()), dat->record.Promoter(),
                    state.extension);
    try {
        info.LoadServerListFromJSONString(listText(*list), &sdk);
    } catch (const ModelLoadError& e) {
        return fail(kFailed, QStringLiteral("server list %1: %2").arg(listAddress, e.reason()));
    }

    const QByteArray text = QJsonDocument(report(info, state)).toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return kOk;
}

} // namespace

int checkEdition(const QStringList& args) {
    if (args.size() != 2 || args[0] != u"--dat")
        return fail(kUsage, QStringLiteral("usage: qorpack check edition --dat FILE.dat"));
    return check(args[1]);
}

} // namespace qorpack
