/*
 * Wraps zlib for three uses: one-shot compression at the best level, inflation of a stream held in
 * memory with a cap on the output size, and inflation from one device into another in 256 KiB
 * pieces. That last one stops at the end of the stream or after a given count of input bytes.
 */
#include "codec/zlib_stream.h"

#include <QIODevice>

#include <zlib.h>

#include <memory>

namespace qor {

QByteArray zlibCompress(QByteArrayView data) {
    // compressBound gives the largest output the input can produce; compress2 then sets size to
    // the bytes it wrote, and the array is cut to that.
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
        // Checked before appending, so the array never passes maxOutput. The Z_MEM_ERROR status
        // set here ends the loop and makes the result empty.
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

Status zlibInflate(QIODevice& in, qint64 length, QIODevice& out) {
    constexpr qint64 kChunk = 256 * 1024;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return fail(QStringLiteral("cannot start inflating"));
    const std::unique_ptr<char[]> input(new char[kChunk]);
    const std::unique_ptr<char[]> output(new char[kChunk]);
    qint64 left = length;
    int status = Z_OK;
    QString error;
    while (status == Z_OK && error.isEmpty()) {
        if (z.avail_in == 0) {
            if (left == 0) {
                error = QStringLiteral("the compressed data ends before its stream");
                break;
            }
            // Never past `length`: left counts the input bytes still allowed, so a device that
            // holds more data after the stream is read no further than that.
            const qint64 n = in.read(input.get(), std::min(left, kChunk));
            if (n <= 0) {
                error = QStringLiteral("cannot read the compressed data");
                break;
            }
            left -= n;
            z.next_in = reinterpret_cast<Bytef*>(input.get());
            z.avail_in = static_cast<uInt>(n);
        }
        z.next_out = reinterpret_cast<Bytef*>(output.get());
        z.avail_out = static_cast<uInt>(kChunk);
        status = inflate(&z, Z_NO_FLUSH);
        const qint64 produced = kChunk - z.avail_out;
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            error = QStringLiteral("the compressed data is damaged (%1)")
                        .arg(QString::fromLatin1(z.msg ? z.msg : "zlib error"));
        else if (produced > 0 && out.write(output.get(), produced) != produced)
            error = QStringLiteral("cannot write: %1").arg(out.errorString());
        // Z_BUF_ERROR means inflate could make no progress with the buffers it had. While input
        // remains, the next pass reads more of it.
        if (status == Z_BUF_ERROR)
            status = Z_OK; // needs more input
    }
    inflateEnd(&z);
    if (!error.isEmpty())
        return fail(error);
    return {};
}

} // namespace qor
