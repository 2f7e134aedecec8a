#include "launch/open_url.h"

#include "browser.h"
#include "net/web_address.h"

#include <QLoggingCategory>
#include <QUrl>

namespace qor {

namespace {

Q_LOGGING_CATEGORY(lcOpenUrl, "qor.launch")

} // namespace

QString encodedWebAddress(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    if (!isWebUrl(parsed))
        return {};
    return QString::fromLatin1(parsed.toEncoded());
}

bool OpenURL(const QString& url) {
    const QString address = encodedWebAddress(url);
    if (address.isEmpty() || !platform::isOpenableUrl(address.toStdString())) {
        qCWarning(lcOpenUrl).noquote() << "not opened (only http and https pages are):" << url;
        return false;
    }
    // Only scheme, host and path: the query of an account page carries the player's device.
    qCInfo(lcOpenUrl).noquote()
        << "opening" << QUrl(address).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
    if (!platform::openUrl(address.toStdString())) {
        qCWarning(lcOpenUrl) << "no browser could be started";
        return false;
    }
    return true;
}

} // namespace qor
