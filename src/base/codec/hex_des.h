// The cipher of the remembered-account store: DES-ECB with PKCS #5 padding, written as
// lower-case hexadecimal digit pairs.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace qor {

// The key is the first 8 bytes of the key text (zero-padded when shorter). Fails when the
// last plain byte is 0.
Result<QString> EncodeHexText(QByteArrayView plain, QByteArrayView key);
// Hex digits of either case; a single digit left at the end and bytes past the last whole
// block are ignored. Trailing bytes of value 0 to 8 are removed, however many there are.
// Fails on any character that is not a hex digit.
Result<QByteArray> DecodeHexText(QStringView hex, QByteArrayView key);

} // namespace qor
