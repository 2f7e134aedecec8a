// The only addresses the launcher and its tools fetch from or open: http and https with a
// host, so that a document or skin cannot point them at local files or other schemes.
#pragma once

#include <QString>
#include <QUrl>

namespace qor {

// The address as a URL; an empty URL when it is not such an address.
QUrl webUrl(const QString& address);
bool isWebUrl(const QUrl& url);

} // namespace qor
