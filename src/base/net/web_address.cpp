#include "net/web_address.h"

namespace qor {

QUrl webUrl(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != u"http" && url.scheme() != u"https"))
        return QUrl();
    return url;
}

} // namespace qor
