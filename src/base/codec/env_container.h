// The byte container of the client hand-off file (env.json): the header "xqLy1AgN", then the
// XXTEA cipher of the JSON text packed into little-endian words with a final word holding its
// length.
#pragma once

#include "common/result.h"

#include <QByteArray>

namespace qor {

// The key is taken as its first 16 bytes, zero-padded.
QByteArray encodeEnvFile(QByteArrayView text, QByteArrayView key);
// The text, or why the bytes are no such file: a wrong header, a cipher text that is not whole
// words, or a length word that does not fit the size (also what a wrong key gives).
Result<QByteArray> decodeEnvFile(QByteArrayView file, QByteArrayView key);

} // namespace qor
