#include "account/qor_game_sdk.h"

#include "account/build_sign.h"
#include "account/compact_json.h"
#include "account/request_text.h"
#include "datfile/extension_block.h"
#include "net/http_wait.h"
#include "net/web_address.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace qor {

namespace {

Q_LOGGING_CATEGORY(lcAccount, "qor.account")

QString withoutTrailingSlashes(QString address) {
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

// The text strictly between the first "<h2>" and the first "</h2>".
QString firstHeading(const QString& page) {
    static const QString open = QStringLiteral("<h2>"), close = QStringLiteral("</h2>");
    const qsizetype start = page.indexOf(open);
    const qsizetype end = page.indexOf(close);
    if (start < 0 || end < 0 || end < start + open.size())
        return {};
    return page.sliced(start + open.size(), end - start - open.size());
}

} // namespace

TQorGameSdk::TQorGameSdk(qint32 nAppid, const QString& sAppkey, qint32 nGameId, qint32 nPromoteID,
                         const LauncherExtension& extension, const AccountTimeouts& timeouts)
    : m_nAppId(nAppid), m_sAppKey(sAppkey), m_nGameId(nGameId), m_npromoteid(nPromoteID),
      m_Http(std::make_unique<QNetworkAccessManager>()),
      accountBase_(withoutTrailingSlashes(extension.account_base)), ipPage_(extension.ip_page),
      timeouts_(timeouts) {}

TQorGameSdk::~TQorGameSdk() = default;

QString TQorGameSdk::User_login(const QString& sUserName, const QString& sPassWord,
                                const QString& sDevice_id, const QString& sdkappid) {
    return send(account_path::kLogin,
                {{QStringLiteral("username"), trimBlanks(sUserName)},
                 {QStringLiteral("password"), trimBlanks(sPassWord)},
                 {QStringLiteral("game_id"), m_nGameId},
                 {QStringLiteral("appid"), m_nAppId},
                 {QStringLiteral("device_id"), sDevice_id},
                 {QStringLiteral("promote_id"), QString::number(m_npromoteid)},
                 {QStringLiteral("_device_info"), encodeDeviceInfo(sdkappid)}});
}

QString TQorGameSdk::User_sendsms(const QString& sPhone) {
    return send(account_path::kSendSms, {{QStringLiteral("phone"), trimBlanks(sPhone)},
                                         {QStringLiteral("game_id"), m_nGameId},
                                         {QStringLiteral("appid"), m_nAppId}});
}

QString TQorGameSdk::User_PhoneReg(const QString& sPhone, qint32 nCode, const QString& sQuestion,
                                   const QString& sAnsWer) {
    return send(account_path::kPhoneReg, {{QStringLiteral("phone"), trimBlanks(sPhone)},
                                          {QStringLiteral("code"), nCode},
                                          {QStringLiteral("game_id"), m_nGameId},
                                          {QStringLiteral("appid"), m_nAppId},
                                          {QStringLiteral("question"), trimBlanks(sQuestion)},
                                          {QStringLiteral("answer"), trimBlanks(sAnsWer)}});
}

QString TQorGameSdk::User_PhoneLogin(const QString& sPhone, qint32 nCode) {
    return send(account_path::kPhoneLogin, {{QStringLiteral("phone"), trimBlanks(sPhone)},
                                            {QStringLiteral("code"), nCode},
                                            {QStringLiteral("game_id"), m_nGameId},
                                            {QStringLiteral("appid"), m_nAppId}});
}

QString TQorGameSdk::User_Identification(const QString& sName, const QString& sIdCard,
                                         const QString& X_Token) {
    return send(account_path::kIdentification,
                {{QStringLiteral("name"), trimBlanks(sName)},
                 {QStringLiteral("idcard"), trimBlanks(sIdCard)},
                 {QStringLiteral("game_id"), m_nGameId},
                 {QStringLiteral("appid"), m_nAppId}},
                X_Token);
}

QString TQorGameSdk::send(QStringView path, QJsonObject members, const QString& token) {
    members.insert(QStringLiteral("sign"), BuildSign(members, m_sAppKey));
    return PostJson(accountBase_ + path.toString(), compactJson(members), token);
}

QString TQorGameSdk::PostJson(const QString& address, const QByteArray& body,
                              const QString& token) {
    const QUrl url = webUrl(address);
    if (url.isEmpty()) {
        qCWarning(lcAccount) << "account service address is not an http(s) address";
        return {};
    }
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    if (!token.isEmpty())
        request.setRawHeader("X-Token", token.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);

    const std::unique_ptr<QNetworkReply> reply(m_Http->post(request, body));
    const HttpOutcome outcome = waitForReply(
        *reply, {timeouts_.resolve + timeouts_.connect + timeouts_.send, timeouts_.receive},
        QEventLoop::ExcludeUserInputEvents);
    // Path and status only: bodies carry passwords, codes and tokens.
    if (outcome.answered)
        qCInfo(lcAccount).noquote()
            << "POST" << url.path() << "status" << outcome.status << outcome.body.size() << "bytes";
    else
        qCWarning(lcAccount).noquote()
            << "POST" << url.path() << "no reply:" << reply->errorString();
    return outcome.answered ? QString::fromUtf8(outcome.body) : QString();
}

QString TQorGameSdk::GetIp() {
    if (!m_sIP.isEmpty())
        return m_sIP;
    const QUrl url = webUrl(ipPage_);
    if (url.isEmpty())
        return {};
    QNetworkAccessManager client; // a client of its own, for this lookup only
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    const std::unique_ptr<QNetworkReply> reply(client.get(request));
    const HttpOutcome outcome =
        waitForReply(*reply, {timeouts_.ipConnect, timeouts_.ipRead}, QEventLoop::AllEvents);
    if (!outcome.success) {
        qCWarning(lcAccount).noquote() << "public address page: no answer:" << reply->errorString();
        return {};
    }
    m_sIP = firstHeading(QString::fromUtf8(outcome.body));
    return m_sIP;
}

} // namespace qor
