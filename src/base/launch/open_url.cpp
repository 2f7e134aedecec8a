/*
 * Turns link text into an address the system may open and passes it to the platform layer. OpenURL
 * admits only what encodedWebAddress and platform::isOpenableUrl both accept. OpenSkinAddress also
 * lets other schemes through unless they appear in the refused list. Both log what happened and
 * return false when the address is refused or the platform call fails.
 */
#include "launch/open_url.h"

#include "browser.h"
#include "net/web_address.h"

#include <QLoggingCategory>
#include <QUrl>

namespace qor {

namespace {

Q_LOGGING_CATEGORY(lcOpenUrl, "qor.launch")

// Schemes that open a local file or run something: never from a link.
constexpr QLatin1StringView kRefusedSchemes[] = {
    QLatin1StringView("file"),
    QLatin1StringView("shell"),
    QLatin1StringView("javascript"),
    QLatin1StringView("vbscript"),
    QLatin1StringView("data"),
    QLatin1StringView("res"),
    QLatin1StringView("mk"),
    QLatin1StringView("its"),
    QLatin1StringView("ms-its"),
    QLatin1StringView("ms-msdt"),
    QLatin1StringView("search"),
    QLatin1StringView("search-ms"),
    QLatin1StringView("ms-appinstaller"),
    QLatin1StringView("ms-officecmd"),
};

} // namespace

QString encodedWebAddress(const QString& url) {
    // Spaces at either end are dropped before parsing, and anything isWebUrl rejects yields the
    // empty string.
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    if (!isWebUrl(parsed))
        return {};
    return QString::fromLatin1(parsed.toEncoded());
}

QString skinAddress(const QString& url) {
    QString text = url.trimmed();
    if (text.startsWith(QLatin1StringView("www."), Qt::CaseInsensitive))
        text.prepend(QLatin1StringView("http://"));
    const QUrl parsed(text, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    // The scheme is compared lowercased, so "HTTPS:" and "https:" go the same way, and web
    // addresses get the stricter web check.
    if (scheme == u"http" || scheme == u"https")
        return encodedWebAddress(text);
    for (const QLatin1StringView refused : kRefusedSchemes)
        if (scheme == refused)
            return {};
    const QString address = QString::fromLatin1(parsed.toEncoded());
    return platform::isOpenableAddress(address.toStdString()) ? address : QString();
}

bool OpenSkinAddress(const QString& url) {
    const QString address = skinAddress(url);
    if (address.isEmpty()) {
        qCWarning(lcOpenUrl).noquote() << "link not opened (no local files or programs):" << url;
        return false;
    }
    qCInfo(lcOpenUrl).noquote() << "opening the link" << QUrl(address).scheme();
    if (!platform::openAddress(address.toStdString())) {
        qCWarning(lcOpenUrl) << "no handler could be started";
        return false;
    }
    return true;
}

bool OpenURL(const QString& url) {
    const QString address = encodedWebAddress(url);
    // The platform check runs on the encoded form, which is the same text that is later opened.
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
