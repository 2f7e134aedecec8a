/*
 * Accepts only valid http or https URLs with a host; webUrl parses strictly and otherwise returns
 * an empty URL.
 */
#include "net/web_address.h"

namespace qor {

bool isWebUrl(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == u"http" || url.scheme() == u"https");
}

QUrl webUrl(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    return isWebUrl(url) ? url : QUrl();
}

} // namespace qor
