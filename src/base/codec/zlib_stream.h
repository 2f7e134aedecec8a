// zlib streams (RFC 1950), as the skin block and compressed required files carry them.
#pragma once

#include "common/result.h"

#include <QByteArray>

#include <optional>

class QIODevice;

namespace qor {

QByteArray zlibCompress(QByteArrayView data);
// Inflates a whole stream; nothing when it is damaged, incomplete or would exceed maxOutput.
std::optional<QByteArray> zlibInflate(QByteArrayView stream, qint64 maxOutput);
// Inflates the stream held by the next `length` bytes of `in` into `out`, piece by piece. Fails
// when the stream is damaged or ends after `length` bytes; bytes after its end are ignored.
Status zlibInflate(QIODevice& in, qint64 length, QIODevice& out);

} // namespace qor
