// The signature of an account service request: HMAC-SHA1 under the application key over the
// members' "name=value" pairs, names in ascending order ignoring letter case.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace qor {

// "name=value&name=value..." with the plain values (strings without quotes or escapes,
// numbers as decimal digits), nothing URL-encoded.
QString signText(const QJsonObject& members);

// 40 lower-case hexadecimal digits of HMAC-SHA1(UTF-8 key, UTF-8 sign text).
QString BuildSign(const QJsonObject& members, const QString& appKey);

QByteArray hmacSha1(QByteArrayView key, QByteArrayView message);

} // namespace qor
