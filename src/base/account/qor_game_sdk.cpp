/*
 * Implements the account-service client. Each request method gathers its members, and send signs
 * them and POSTs them through PostJson to the base address with the path appended. PostJson turns
 * the configured time-outs into the request's limits and logs only path and status. GetIp fetches
 * the address page with redirects allowed and caches the first heading's text. A failure in either
 * path returns an empty string rather than throwing.
 */
#include "account/qor_game_sdk.h"

#include "account/build_sign.h"
#include "account/compact_json.h"
#include "account/request_text.h"
#include "datfile/extension_block.h"
#include "net/http_access.h"
#include "net/web_address.h"

#include <QLoggingCategory>
#include <QUrl>

namespace qor {

namespace {

Q_LOGGING_CATEGORY(lcAccount, "qor.account")

QString withoutTrailingSlashes(QString address) {
    // Strips every trailing slash, so "base//" becomes "base" and the paths, which start with "/",
    // join with exactly one slash.
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

// The text strictly between the first "<h2>" and the first "</h2>".
QString firstHeading(const QString& page) {
    static const QString open = QStringLiteral("<h2>"), close = QStringLiteral("</h2>");
    const qsizetype start = page.indexOf(open);
    const qsizetype end = page.indexOf(close);
    // Example: for "x<h2>ab</h2>", start is 1 and end is 7; the slice starts at 5 with length
    // 7-1-4 = 2, giving "ab". A "</h2>" before the first "<h2>", or a missing tag, gives empty
    // text.
    if (start < 0 || end < 0 || end < start + open.size())
        return {};
    return page.sliced(start + open.size(), end - start - open.size());
}

// The address page as configured; an address that names only a host gets the page's usual path.
QUrl ipPageUrl(const QString& address) {
    QUrl url = webUrl(address);
    // Only a bare host, with an empty path or "/", gets kIpPagePath; a configured path is kept as
    // is.
    if (!url.isEmpty() && (url.path().isEmpty() || url.path() == u"/"))
        url.setPath(TQorGameSdk::kIpPagePath.toString());
    return url;
}

} // namespace

// The base address is stripped of trailing slashes once here, not on every request.
TQorGameSdk::TQorGameSdk(HttpAccess& http, qint32 nAppid, const QString& sAppkey, qint32 nGameId,
                         qint32 nPromoteID, const LauncherExtension& extension,
                         const AccountTimeouts& timeouts)
    : m_nAppId(nAppid), m_sAppKey(sAppkey), m_nGameId(nGameId), m_npromoteid(nPromoteID),
      m_Http(http), accountBase_(withoutTrailingSlashes(extension.accountBase)),
      ipPage_(extension.ipPage), timeouts_(timeouts) {}

QString TQorGameSdk::User_login(const QString& sUserName, const QString& sPassWord,
                                const QString& sDevice_id, const QString& sdkappid) {
    // Name and password are trimmed, while the device id goes as given; promote_id is sent as a
    // string, unlike game_id and appid.
    return send(kLoginPath, {{QStringLiteral("username"), trimBlanks(sUserName)},
                             {QStringLiteral("password"), trimBlanks(sPassWord)},
                             {QStringLiteral("game_id"), m_nGameId},
                             {QStringLiteral("appid"), m_nAppId},
                             {QStringLiteral("device_id"), sDevice_id},
                             {QStringLiteral("promote_id"), QString::number(m_npromoteid)},
                             {QStringLiteral("_device_info"), encodeDeviceInfo(sdkappid)}});
}

QString TQorGameSdk::User_sendsms(const QString& sPhone) {
    return send(kSendSmsPath, {{QStringLiteral("phone"), trimBlanks(sPhone)},
                               {QStringLiteral("game_id"), m_nGameId},
                               {QStringLiteral("appid"), m_nAppId}});
}

QString TQorGameSdk::User_PhoneReg(const QString& sPhone, qint32 nCode, const QString& sQuestion,
                                   const QString& sAnsWer) {
    return send(kPhoneRegPath, {{QStringLiteral("phone"), trimBlanks(sPhone)},
                                {QStringLiteral("code"), nCode},
                                {QStringLiteral("game_id"), m_nGameId},
                                {QStringLiteral("appid"), m_nAppId},
                                {QStringLiteral("question"), trimBlanks(sQuestion)},
                                {QStringLiteral("answer"), trimBlanks(sAnsWer)}});
}

QString TQorGameSdk::User_PhoneLogin(const QString& sPhone, qint32 nCode) {
    return send(kPhoneLoginPath, {{QStringLiteral("phone"), trimBlanks(sPhone)},
                                  {QStringLiteral("code"), nCode},
                                  {QStringLiteral("game_id"), m_nGameId},
                                  {QStringLiteral("appid"), m_nAppId}});
}

QString TQorGameSdk::User_Identification(const QString& sName, const QString& sIdCard,
                                         const QString& X_Token) {
    return send(kIdentificationPath,
                {{QStringLiteral("name"), trimBlanks(sName)},
                 {QStringLiteral("idcard"), trimBlanks(sIdCard)},
                 {QStringLiteral("game_id"), m_nGameId},
                 {QStringLiteral("appid"), m_nAppId}},
                X_Token);
}

QString TQorGameSdk::send(QStringView path, QJsonObject members, const QString& token) {
    // The sign is computed over the other members before it is inserted, so it never covers
    // itself.
    members.insert(QStringLiteral("sign"), BuildSign(members, m_sAppKey));
    return PostJson(accountBase_ + path.toString(), compactJson(members), token);
}

QString TQorGameSdk::PostJson(const QString& address, const QByteArray& body,
                              const QString& token) {
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = webUrl(address);
    if (request.url.isEmpty()) {
        qCWarning(lcAccount) << "account service address is not an http(s) address";
        return {};
    }
    request.header("Content-Type", "application/json");
    // An empty token, the default from send, sends no X-Token header.
    if (!token.isEmpty())
        request.header("X-Token", token.toUtf8());
    request.body = body;
    // Resolve, connect and send share one limit. With 1000, 2000 and 3000 ms the first limit is
    // 6000, the second is the receive time, and the third, their sum, caps the whole request.
    const int untilSent = timeouts_.resolve + timeouts_.connect + timeouts_.send;
    request.timeouts = {untilSent, timeouts_.receive, untilSent + timeouts_.receive};
    request.wait = HttpWait::NoInput;

    const Result<HttpResponse> response = m_Http.send(request);
    // Path and status only: bodies carry passwords, codes and tokens.
    if (!response) {
        qCWarning(lcAccount).noquote()
            << "POST" << request.url.path() << "no reply:" << response.error();
        return {};
    }
    qCInfo(lcAccount).noquote() << "POST" << request.url.path() << "status" << response->status
                                << response->body.size() << "bytes";
    // Any status returns its body; callers judge the reply by its content.
    return response->text();
}

QString TQorGameSdk::GetIp() {
    // Only a non-empty address counts as cached; an empty heading is stored but triggers a new
    // fetch on the next call.
    if (!m_sIP.isEmpty())
        return m_sIP;
    HttpRequest request;
    request.url = ipPageUrl(ipPage_);
    if (request.url.isEmpty())
        return {};
    request.timeouts = {timeouts_.ipConnect, timeouts_.ipRead,
                        timeouts_.ipConnect + timeouts_.ipRead};
    request.maxRedirects = 10; // the page may move
    request.wait = HttpWait::AllEvents;
    const Result<HttpResponse> response = m_Http.send(request);
    // Unlike PostJson, a non-success status counts as failure here.
    if (!response || !response->isSuccess()) {
        qCWarning(lcAccount).noquote()
            << "public address page: no answer:"
            << (response ? QStringLiteral("status %1").arg(response->status) : response.error());
        return {};
    }
    m_sIP = firstHeading(response->text());
    return m_sIP;
}

} // namespace qor
