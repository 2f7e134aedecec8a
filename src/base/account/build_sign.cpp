/*
 * Builds the request signature: signText sorts the member names, pairs each with its plainText
 * value and joins the pairs with "&". BuildSign then hashes that text with hmacSha1 under the key
 * and writes the digest as hex.
 */
#include "account/build_sign.h"

#include "account/compact_json.h"

#include <nettle/hmac.h>

#include <algorithm>

namespace qor {

QString signText(const QJsonObject& members) {
    QStringList names = members.keys();
    // The sort is stable, so names equal apart from case keep the order keys() gave them; names
    // "b" and "A" with values 2 and 1 give "A=1&b=2".
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    QStringList pairs;
    pairs.reserve(names.size());
    for (const QString& name : names)
        pairs.append(name + u'=' + plainText(members.value(name)));
    return pairs.join(u'&');
}

QByteArray hmacSha1(QByteArrayView key, QByteArrayView message) {
    hmac_sha1_ctx context;
    hmac_sha1_set_key(&context, static_cast<size_t>(key.size()),
                      reinterpret_cast<const uint8_t*>(key.data()));
    hmac_sha1_update(&context, static_cast<size_t>(message.size()),
                     reinterpret_cast<const uint8_t*>(message.data()));
    QByteArray digest(SHA1_DIGEST_SIZE, Qt::Uninitialized);
    hmac_sha1_digest(&context, SHA1_DIGEST_SIZE, reinterpret_cast<uint8_t*>(digest.data()));
    return digest;
}

QString BuildSign(const QJsonObject& members, const QString& appKey) {
    return QString::fromLatin1(hmacSha1(appKey.toUtf8(), signText(members).toUtf8()).toHex());
}

} // namespace qor
