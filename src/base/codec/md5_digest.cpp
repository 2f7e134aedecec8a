/*
 * Computes MD5 with nettle over a file, over a byte view or over a text converted to ANSI, and
 * formats every digest the same way, as its 16 bytes in upper-case hex.
 */
#include "codec/md5_digest.h"

#include "codec/ansi_text.h"

#include <QFile>

#include <nettle/md5.h>

#include <memory>

namespace qor {

namespace {

// Large enough that the system calls cost nothing next to the hashing.
constexpr qint64 kChunk = 1 << 20;

QString upperHex(md5_ctx& ctx) {
    std::uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex().toUpper());
}

} // namespace

Result<QString> MD5File(const QString& fileName) {
    QFile file(fileName);
    // Unbuffered, since each read already asks for a whole 1 MiB chunk.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("cannot open %1: %2").arg(fileName, file.errorString()));
    md5_ctx ctx;
    md5_init(&ctx);
    const std::unique_ptr<char[]> chunk(new char[kChunk]);
    for (;;) {
        // read gives 0 at the end of the file and a negative count on error; an error partway
        // through discards the hash computed so far.
        const qint64 n = file.read(chunk.get(), kChunk);
        if (n < 0)
            return fail(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
        if (n == 0)
            break;
        md5_update(&ctx, static_cast<size_t>(n),
                   reinterpret_cast<const std::uint8_t*>(chunk.get()));
    }
    return upperHex(ctx);
}

QString md5Hex(QByteArrayView bytes) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, static_cast<size_t>(bytes.size()),
               reinterpret_cast<const std::uint8_t*>(bytes.data()));
    return upperHex(ctx);
}

QString MD5String(QStringView text) {
    // Hashes the bytes that toAnsi gives, not the UTF-16 text.
    return md5Hex(toAnsi(text));
}

} // namespace qor
