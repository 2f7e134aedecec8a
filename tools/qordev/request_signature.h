// The account service's signature check, written here on its own rather than taken from the
// launcher, so that a fault in the launcher's signing cannot hide behind the same fault here:
// HMAC-SHA1 under the application key over "name=value" pairs joined by "&", the names (all but
// "sign") in ascending order without regard to case, the values as plain text.
#pragma once

#include <QJsonObject>
#include <QString>

namespace qor::dev {

// 40 lower-case hexadecimal digits; the object must not hold "sign".
QString requestSignature(const QJsonObject& members, const QString& appKey);

} // namespace qor::dev
