// The skin block at the start of a .dat file: a component stream, zlib-compressed, then
// encrypted with the configuration cipher under the skin password.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qor::skin_block {

// Far above any real skin; keeps a hostile stream from inflating without bound.
inline constexpr qint64 kMaxComponentStream = 256LL << 20;

QByteArray encode(QByteArrayView componentStream);
// The component stream, or nothing with `error` set when the block cannot be decoded.
std::optional<QByteArray> decode(QByteArrayView block, QString* error);

} // namespace qor::skin_block
