// TQorGameSdk: the launcher's one client of the account service. Each call builds its JSON
// body, signs it, posts it and returns the reply body as text without looking at it; empty
// text means that no reply arrived. Calls block the calling thread; while they wait, only
// non-input events are processed.
#pragma once

#include "account/public_address.h"
#include "common/flow_timeouts.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace qor {

class HttpAccess;
struct LauncherExtension;

class TQorGameSdk final : public IPublicAddress {
public:
    static constexpr QStringView kLoginPath = u"/api/user/login";
    static constexpr QStringView kSendSmsPath = u"/api/user/sendsms";
    static constexpr QStringView kPhoneRegPath = u"/api/user/phoneReg";
    static constexpr QStringView kPhoneLoginPath = u"/api/user/phoneLogin";
    static constexpr QStringView kIdentificationPath = u"/api/user/identification";
    // The page's path when the configured address names only a host.
    static constexpr QStringView kIpPagePath = u"/static/customercare/yourIP.asp";

    // Requests go through `http` (the calling thread's access point), which must outlive the
    // client. `extension` gives the service's base address (accountBase) and the
    // public-address page (ipPage).
    TQorGameSdk(HttpAccess& http, qint32 nAppid, const QString& sAppkey, qint32 nGameId,
                qint32 nPromoteID, const LauncherExtension& extension,
                const AccountTimeouts& timeouts = {});
    TQorGameSdk(const TQorGameSdk&) = delete;
    TQorGameSdk& operator=(const TQorGameSdk&) = delete;

    // Password sign-in: `sDevice_id` is the device id, `sdkappid` the device information text.
    QString User_login(const QString& sUserName, const QString& sPassWord,
                       const QString& sDevice_id, const QString& sdkappid);
    QString User_sendsms(const QString& sPhone);
    QString User_PhoneReg(const QString& sPhone, qint32 nCode, const QString& sQuestion,
                          const QString& sAnsWer);
    QString User_PhoneLogin(const QString& sPhone, qint32 nCode);
    // Sends `X_Token` as the X-Token header when it is not empty.
    QString User_Identification(const QString& sName, const QString& sIdCard,
                                const QString& X_Token);

    // The player's public address from the address page; a success is kept for the life of
    // the object, a failure is retried on the next call. Other events are processed meanwhile.
    QString GetIp() override;

    // POSTs `body` as application/json without following redirects; the body of any HTTP
    // reply whatever its status, decoded by the character set it declares (UTF-8 when none),
    // and empty on a failed transfer or time-out.
    QString PostJson(const QString& address, const QByteArray& body, const QString& token);

    qint32 appId() const { return m_nAppId; }
    qint32 gameId() const { return m_nGameId; }
    qint32 promoteId() const { return m_npromoteid; }

private:
    QString send(QStringView path, QJsonObject members, const QString& token = QString());

    qint32 m_nAppId;
    QString m_sAppKey;
    qint32 m_nGameId;
    qint32 m_npromoteid;
    HttpAccess& m_Http;
    QString m_sIP;
    QString accountBase_;
    QString ipPage_;
    AccountTimeouts timeouts_;
};

} // namespace qor
