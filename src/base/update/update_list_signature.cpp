/*
 * Wraps Nettle's Ed25519 functions. Every key, seed and signature arrives as base64 text and is
 * decoded to an exact byte length before use, so a wrong length fails before any Nettle call.
 * Verification checks the raw list bytes. Signing derives the public key from the 32-byte seed on
 * each call and returns base64 text.
 */
#include "update/update_list_signature.h"

#include <QRandomGenerator>

#include <nettle/eddsa.h>

namespace qor {

namespace {

std::optional<QByteArray> fromBase64(QByteArrayView text, qsizetype size) {
    const QByteArray trimmed = text.trimmed().toByteArray();
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
    // AbortOnBase64DecodingErrors rejects characters outside the alphabet, and the size check
    // refuses a decode of the wrong length, for example 31 or 33 bytes where a key needs 32.
    if (!decoded || decoded.decoded.size() != size)
        return std::nullopt;
    return decoded.decoded;
}

const std::uint8_t* bytes(const QByteArray& array) {
    return reinterpret_cast<const std::uint8_t*>(array.constData());
}

QByteArray publicKeyOf(const QByteArray& seed) {
    QByteArray key(ED25519_KEY_SIZE, '\0');
    ed25519_sha512_public_key(reinterpret_cast<std::uint8_t*>(key.data()), bytes(seed));
    return key;
}

} // namespace

Status verifyUpdateList(QByteArrayView list, QByteArrayView signatureText,
                        const QString& publicKeyBase64) {
    // toLatin1 maps each character to one byte before decoding, since base64 text uses only ASCII.
    const std::optional<QByteArray> key = fromBase64(publicKeyBase64.toLatin1(), ED25519_KEY_SIZE);
    if (!key)
        return fail(QStringLiteral("the update key is not the base64 text of %1 bytes")
                        .arg(ED25519_KEY_SIZE));
    const std::optional<QByteArray> signature = fromBase64(signatureText, ED25519_SIGNATURE_SIZE);
    if (!signature)
        return fail(QStringLiteral("the signature is not the base64 text of %1 bytes")
                        .arg(ED25519_SIGNATURE_SIZE));
    if (!ed25519_sha512_verify(bytes(*key), static_cast<size_t>(list.size()),
                               reinterpret_cast<const std::uint8_t*>(list.data()),
                               bytes(*signature)))
        return fail(QStringLiteral("the signature does not match the list"));
    return {};
}

QString newUpdateSigningKey() {
    QByteArray seed(ED25519_KEY_SIZE, Qt::Uninitialized);
    // fillRange writes whole 32-bit words, seed.size() / 4 of them, so eight words from the system
    // generator fill all 32 bytes of the seed.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(seed.data()), seed.size() / 4);
    return QString::fromLatin1(seed.toBase64());
}

std::optional<QString> updatePublicKey(const QString& privateKeyBase64) {
    const std::optional<QByteArray> seed =
        fromBase64(privateKeyBase64.toLatin1(), ED25519_KEY_SIZE);
    if (!seed)
        return std::nullopt;
    return QString::fromLatin1(publicKeyOf(*seed).toBase64());
}

std::optional<QByteArray> signUpdateList(QByteArrayView list, const QString& privateKeyBase64) {
    const std::optional<QByteArray> seed =
        fromBase64(privateKeyBase64.toLatin1(), ED25519_KEY_SIZE);
    if (!seed)
        return std::nullopt;
    QByteArray signature(ED25519_SIGNATURE_SIZE, '\0');
    // The signing call takes the public key alongside the seed, so it is derived again here from
    // the same seed.
    ed25519_sha512_sign(bytes(publicKeyOf(*seed)), bytes(*seed), static_cast<size_t>(list.size()),
                        reinterpret_cast<const std::uint8_t*>(list.data()),
                        reinterpret_cast<std::uint8_t*>(signature.data()));
    return signature.toBase64();
}

} // namespace qor
