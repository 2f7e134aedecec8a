// zlib streams (RFC 1950), as the skin block and compressed required files carry them.
#pragma once

#include <QByteArray>

#include <optional>

namespace qor {

QByteArray zlibCompress(QByteArrayView data);
// Inflates a whole stream; nothing when it is damaged, incomplete or would exceed maxOutput.
std::optional<QByteArray> zlibInflate(QByteArrayView stream, qint64 maxOutput);

} // namespace qor
