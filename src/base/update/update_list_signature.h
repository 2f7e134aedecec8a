// Signed update lists: the publisher signs the exact bytes of a list with an Ed25519 key and
// publishes the signature beside it (the list's address + ".sig") as standard base64 text. A
// launcher with a public key (the extension block's update_key) takes only lists whose
// signature verifies, so that whoever can change the list on its way cannot make the launcher
// fetch and install other files.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qor {

inline constexpr QStringView kSignatureSuffix = u".sig";

// Fails when the key is not the base64 text of 32 bytes, or the signature text not the base64
// text of 64 bytes (blanks around it are allowed), or the signature does not verify.
Status verifyUpdateList(QByteArrayView list, QByteArrayView signatureText,
                        const QString& publicKeyBase64);

// Publisher side. A private key is the base64 text of a 32-byte seed.
QString newUpdateSigningKey();
// Nothing when the private key is not the base64 text of 32 bytes.
std::optional<QString> updatePublicKey(const QString& privateKeyBase64);
// The signature text of a list (base64 of 64 bytes); nothing for a bad private key.
std::optional<QByteArray> signUpdateList(QByteArrayView list, const QString& privateKeyBase64);

} // namespace qor
