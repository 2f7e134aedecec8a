/*
 * Turns the three account buttons into a page opened through the URL opener, built by the two URL
 * functions from the edition's verify URL and the record. With an empty verify URL, registration
 * falls back to the phone registration dialog and the other two show an information box. The
 * dialogs port is optional and set after construction; without it, registration with an empty
 * verify URL does nothing.
 */
#include "account/account_pages.h"

#include "account/account_dialogs.h"
#include "common/dialogs.h"
#include "common/texts.h"
#include "common/url_opener.h"
#include "datfile/executable_structure.h"
#include "device_identity.h"
#include "model/t_server_info.h"

namespace qor {

// Values are appended without escaping: with GameId "g1" and appid 7 the query is
// "?gameid=g1&appid=7".
QString accountPageUrl(const QString& verifyUrl, const ExecutableStructure& record) {
    return verifyUrl + QStringLiteral("?gameid=") + record.GameId() + QStringLiteral("&appid=") +
           QString::number(record.appid());
}

QString registerPageUrl(const QString& verifyUrl, const ExecutableStructure& record,
                        const QString& adapterAddress) {
    QString url = accountPageUrl(verifyUrl, record);
    // A Promoter of 0 or below leaves out the promote_id member entirely.
    if (record.Promoter() > 0)
        url += QStringLiteral("&promote_id=") + QString::number(record.Promoter());
    return url + QStringLiteral("&sdkappid=") + record.SdkAppId() + QStringLiteral("&type=Pc") +
           QStringLiteral("&ID=") + adapterAddress + QStringLiteral("&channel=") +
           record.SdkChannel();
}

AccountPages::AccountPages(const ExecutableStructure& record, const TServerInfo& info,
                           IUrlOpener& urls, IDialogs& dialogs)
    : record_(record), info_(info), urls_(urls), dialogs_(dialogs) {
    // The default reads the adapter address again each time the register page is opened.
    adapterAddress = [] { return QString::fromStdString(platform::TMacAdressInfo().MacAdrress()); };
}

void AccountPages::OpenRegisterPage() {
    const QString verifyUrl = info_.Modinfo().GetverifyUrl();
    if (!verifyUrl.isEmpty())
        urls_.openUrl(registerPageUrl(verifyUrl, record_, adapterAddress()));
    else if (accountDialogs_)
        accountDialogs_->showPhoneRegister();
}

void AccountPages::OpenChangePasswordPage() {
    openOrExplain(texts::kChangePasswordUnavailable);
}

void AccountPages::OpenGetBackPasswordPage() {
    openOrExplain(texts::kGetBackPasswordUnavailable);
}

// Change-password and recover-password share the short page URL, without the register page's extra
// members.
void AccountPages::openOrExplain(QStringView unavailable) {
    const QString verifyUrl = info_.Modinfo().GetverifyUrl();
    if (!verifyUrl.isEmpty()) {
        urls_.openUrl(accountPageUrl(verifyUrl, record_));
        return;
    }
    dialogs_.messageBox(unavailable.toString(), texts::kHintCaption.toString(),
                        IDialogs::Icon::Information, IDialogs::Buttons::Ok);
}

} // namespace qor
