// The skin block at the start of a .dat file: a component stream, zlib-compressed, then
// encrypted with the configuration cipher under the skin password.
#pragma once

#include "common/result.h"

#include <QByteArray>

namespace qor {

// Far above any real skin; keeps a hostile stream from inflating without bound.
inline constexpr qint64 kMaxComponentStream = 256LL << 20;

QByteArray encodeSkinBlock(QByteArrayView componentStream);
// The component stream; fails when the block does not decrypt or inflate.
Result<QByteArray> decodeSkinBlock(QByteArrayView block);

} // namespace qor
