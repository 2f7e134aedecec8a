#include "codec/zlib_stream.h"

#include <zlib.h>

namespace qor {

QByteArray zlibCompress(QByteArrayView data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
              Z_BEST_COMPRESSION);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

std::optional<QByteArray> zlibInflate(QByteArrayView stream, qint64 maxOutput) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    QByteArray out;
    char chunk[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        const qsizetype produced = static_cast<qsizetype>(sizeof chunk - z.avail_out);
        if (out.size() + produced > maxOutput) {
            status = Z_MEM_ERROR;
            break;
        }
        out.append(chunk, produced);
    }
    inflateEnd(&z);
    // Z_BUF_ERROR here means the input ended before the stream did.
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

} // namespace qor
