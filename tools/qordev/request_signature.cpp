/*
 * Computes the account service's request signature. Member names are sorted without regard to
 * case, joined as name=value pairs with "&", and the resulting UTF-8 text is hashed with HMAC-SHA1
 * under the application key, returned as hexadecimal.
 */
#include "request_signature.h"

#include <QMessageAuthenticationCode>

#include <algorithm>

namespace qor::dev {

namespace {

// A string's own characters; a whole number's decimal digits.
QString plain(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    // toInteger gives 0 for a number that is not whole, so 1.5 is signed as "0"; booleans, null,
    // arrays and objects give empty text.
    if (value.isDouble())
        return QString::number(value.toInteger());
    return QString();
}

} // namespace

QString requestSignature(const QJsonObject& members, const QString& appKey) {
    QStringList names = members.keys();
    // Names equal when lowered fall back to case-sensitive order, so {"b","a","B"} sorts to a, B,
    // b.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const QString la = a.toLower(), lb = b.toLower();
        return la != lb ? la < lb : a < b;
    });
    QString text;
    for (const QString& name : names) {
        if (!text.isEmpty())
            text += u'&';
        text += name + u'=' + plain(members.value(name));
    }
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), appKey.toUtf8(), QCryptographicHash::Sha1)
            .toHex());
}

} // namespace qor::dev
