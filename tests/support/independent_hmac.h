// HMAC-SHA1 as lower-case hex, computed by Qt rather than by the client under test.
#pragma once

#include <QMessageAuthenticationCode>
#include <QString>

namespace qor::test {

inline QString independentHmac(const QString& key, const QString& text) {
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), key.toUtf8(), QCryptographicHash::Sha1)
            .toHex());
}

} // namespace qor::test
