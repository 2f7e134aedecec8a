/*
 * For the Cocos client, fetches the selected server's md5.txt through the blocking HTTP access
 * point, reads the client version from it and builds the package address. Failures are logged, and
 * a failed request also shows an error box.
 */
#include "update/client_version_check.h"

#include "common/dialogs.h"
#include "common/texts.h"
#include "model/json_access.h"
#include "model/t_server_info.h"
#include "net/http_access.h"
#include "net/web_address.h"
#include "update/update_addresses.h"

#include <QLoggingCategory>

namespace qor {

namespace {

Q_LOGGING_CATEGORY(lcClientCheck, "qor.update")

} // namespace

ClientVersionCheck::ClientVersionCheck(TServerInfo& info, UpdateAddresses& addresses,
                                       HttpAccess& http, IDialogs& dialogs)
    : info_(info), addresses_(addresses), http_(http), dialogs_(dialogs) {}

bool ClientVersionCheck::ClinetVersionMd5(bool cocosClientMode) {
    if (!cocosClientMode)
        return false;
    // Checked before anything is cleared, so an empty or "null" suffix leaves both addresses as
    // they were.
    const QString suffix = info_.FFInnercocosPcUrlsuffix;
    if (suffix.isEmpty() || suffix == u"null")
        return false;
    // Cleared before the request, so any failure below leaves both addresses empty.
    addresses_.FGameClientUrl.clear();
    addresses_.FEngineUrl.clear();

    TModinfo& mod = info_.Modinfo();
    const QString base = mod.CoCosPc_Version_Url + suffix;
    // The same time value follows both "/md5.txt" here and "/Qorcocos.zip" below.
    const QString address = base + QStringLiteral("/md5.txt") + mod.CoCosPc_Version_Url_Time;
    qCInfo(lcClientCheck).noquote() << "Cocos client version file:" << address;
    HttpRequest request;
    request.url = webUrl(address);
    request.wait = HttpWait::NoInput;
    // webUrl gives an empty URL for an address it does not accept; that becomes a failure without
    // a request being sent.
    Result<HttpResponse> response =
        request.url.isEmpty()
            ? Result<HttpResponse>(fail(QStringLiteral("not an http or https address")))
            : http_.send(request);
    // A non-200 answer is turned into a failure, so one branch logs and shows the box for both
    // cases.
    if (response && response->status != 200)
        response = fail(QStringLiteral("HTTP status %1").arg(response->status));
    if (!response) {
        qCWarning(lcClientCheck).noquote()
            << "Cocos client version file" << address << "failed:" << response.error();
        dialogs_.messageBox(texts::kClientVersionFailed.toString(),
                            texts::kClientVersionCaption.toString(), IDialogs::Icon::Error,
                            IDialogs::Buttons::Ok);
        return false;
    }
    const std::optional<QJsonObject> document = json::parseObject(response->text());
    // Unlike a failed request, a body that is not a JSON object shows no box.
    if (!document) {
        qCWarning(lcClientCheck).noquote()
            << "Cocos client version file" << address << "is not a JSON object";
        return false;
    }
    // Only "cocospcver" is read, and FEngineUrl stays empty.
    mod.CoCosPcFristZipVer = json::text(*document, u"cocospcver");
    addresses_.FGameClientUrl =
        base + QStringLiteral("/Qorcocos.zip") + mod.CoCosPc_Version_Url_Time;
    qCInfo(lcClientCheck).noquote() << "Cocos client version" << mod.CoCosPcFristZipVer << "package"
                                    << addresses_.FGameClientUrl;
    return true;
}

} // namespace qor
