/*
 * Blowfish in CBC mode with ciphertext stealing, keyed by the SHA-1 of the password's UTF-16LE
 * bytes. The output is the IV block followed by ciphertext exactly as long as the plaintext, so
 * any plaintext of at least one block needs no padding. decode reverses encode under the same
 * password. DecodeText and EncodeText wrap the cipher in UTF-16LE and standard base64, and
 * DecodeStream applies decode to a whole device.
 */
#include "codec/config_codec.h"

#include <QIODevice>
#include <QRandomGenerator>

#include <nettle/blowfish.h>
#include <nettle/sha1.h>

#include <cstring>

namespace qor {

// Keeps the nettle type out of the header; held through unique_ptr, so the cipher moves without
// copying the key schedule.
struct ConfigCipher::Key {
    blowfish_ctx ctx;
};

namespace {

using Block = std::array<std::uint8_t, ConfigCipher::kBlock>;

Block blockAt(const std::uint8_t* p) {
    Block b;
    std::memcpy(b.data(), p, b.size());
    return b;
}

Block xored(const Block& a, const Block& b) {
    Block r;
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = a[i] ^ b[i];
    return r;
}

// Each UTF-16 code unit goes low byte first; surrogate pairs stay as two separate units.
QByteArray utf16le(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

QString fromUtf16le(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size() / 2);
    // A trailing odd byte is ignored.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
    return text;
}

} // namespace

// A password "ab" hashes the bytes 61 00 62 00, and the 20-byte digest becomes the Blowfish key.
ConfigCipher::ConfigCipher(QStringView password) : key_(std::make_unique<Key>()) {
    const QByteArray passwordBytes = utf16le(password);
    sha1_ctx sha;
    sha1_init(&sha);
    sha1_update(&sha, static_cast<size_t>(passwordBytes.size()),
                reinterpret_cast<const std::uint8_t*>(passwordBytes.constData()));
    std::uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&sha, sizeof digest, digest);
    // A weak key is still set up; the format gives no way to refuse one.
    blowfish_set_key(&key_->ctx, sizeof digest, digest);
}

ConfigCipher::~ConfigCipher() = default;
ConfigCipher::ConfigCipher(ConfigCipher&&) noexcept = default;
ConfigCipher& ConfigCipher::operator=(ConfigCipher&&) noexcept = default;

std::optional<QByteArray> ConfigCipher::decode(QByteArrayView input) const {
    if (input.size() < kBlock)
        return std::nullopt;
    const auto* in = reinterpret_cast<const std::uint8_t*>(input.data());
    // m is the plaintext length: the input minus the IV block.
    const qsizetype m = input.size() - kBlock;
    const qsizetype fullBlocks = m / kBlock;
    const int tail = static_cast<int>(m % kBlock);
    // A 1–7 byte tail has no earlier block to steal from. With an input of 12 bytes, m is 4,
    // fullBlocks is 0 and tail is 4, so this returns nullopt; an input of exactly 8 bytes gives an
    // empty plaintext.
    if (tail != 0 && fullBlocks == 0)
        return std::nullopt;

    const auto D = [this](const Block& b) {
        Block out;
        blowfish_decrypt(&key_->ctx, kBlock, out.data(), b.data());
        return out;
    };

    QByteArray output(m, Qt::Uninitialized);
    auto* out = reinterpret_cast<std::uint8_t*>(output.data());
    Block previous = blockAt(in);
    const std::uint8_t* cipher = in + kBlock;
    // With a partial tail the last full block is handled by the stealing rule.
    const qsizetype plainCbcBlocks = tail ? fullBlocks - 1 : fullBlocks;
    for (qsizetype i = 0; i < plainCbcBlocks; ++i) {
        const Block c = blockAt(cipher + i * kBlock);
        const Block p = xored(D(c), previous);
        std::memcpy(out + i * kBlock, p.data(), kBlock);
        previous = c;
    }
    if (tail) {
        const std::uint8_t* lastFull = cipher + plainCbcBlocks * kBlock;
        // Decrypting the last full block and XORing it with previous gives the block encode built:
        // its first tail bytes are the final plaintext bytes, and the rest are the bytes of x that
        // were not sent.
        const Block e = xored(D(blockAt(lastFull)), previous);
        Block x = e;
        // Putting the sent tail back in front rebuilds x.
        std::memcpy(x.data(), lastFull + kBlock, static_cast<std::size_t>(tail));
        // x decrypts, XORed with the same previous as in encode, to the last full plaintext block.
        const Block p = xored(D(x), previous);
        std::memcpy(out + plainCbcBlocks * kBlock, p.data(), kBlock);
        std::memcpy(out + fullBlocks * kBlock, e.data(), static_cast<std::size_t>(tail));
    }
    return output;
}

std::optional<QByteArray> ConfigCipher::encode(QByteArrayView plain, const Iv& iv) const {
    const qsizetype m = plain.size();
    const qsizetype fullBlocks = m / kBlock;
    const int tail = static_cast<int>(m % kBlock);
    if (tail != 0 && fullBlocks == 0)
        return std::nullopt;

    const auto E = [this](const Block& b) {
        Block out;
        blowfish_encrypt(&key_->ctx, kBlock, out.data(), b.data());
        return out;
    };

    QByteArray output(kBlock + m, Qt::Uninitialized);
    auto* out = reinterpret_cast<std::uint8_t*>(output.data());
    std::memcpy(out, iv.data(), kBlock);
    const auto* in = reinterpret_cast<const std::uint8_t*>(plain.data());
    Block previous = iv;
    const qsizetype plainCbcBlocks = tail ? fullBlocks - 1 : fullBlocks;
    for (qsizetype i = 0; i < plainCbcBlocks; ++i) {
        // Standard CBC: each block is XORed with the previous cipher block, the IV first, before
        // it is encrypted.
        previous = E(xored(blockAt(in + i * kBlock), previous));
        std::memcpy(out + kBlock + i * kBlock, previous.data(), kBlock);
    }
    if (tail) {
        // x is the CBC output of the last full plaintext block; only its first tail bytes are
        // written out, at the very end.
        const Block x = E(xored(blockAt(in + plainCbcBlocks * kBlock), previous));
        Block stolen = x;
        // The partial plaintext replaces the front of x, and the rest of x fills the block, so no
        // padding is needed.
        std::memcpy(stolen.data(), in + fullBlocks * kBlock, static_cast<std::size_t>(tail));
        const Block lastFull = E(xored(stolen, previous));
        std::memcpy(out + kBlock + plainCbcBlocks * kBlock, lastFull.data(), kBlock);
        // Thirteen plaintext bytes give fullBlocks 1, tail 5 and plainCbcBlocks 0: the output is
        // the IV, lastFull, then 5 bytes of x, 21 bytes in all.
        std::memcpy(out + kBlock + fullBlocks * kBlock, x.data(), static_cast<std::size_t>(tail));
    }
    return output;
}

std::optional<QByteArray> ConfigCipher::encode(QByteArrayView plain) const {
    return encode(plain, randomIv());
}

ConfigCipher::Iv ConfigCipher::randomIv() {
    // One 64-bit value from the system generator fills the IV.
    const quint64 random = QRandomGenerator::system()->generate64();
    Iv iv;
    std::memcpy(iv.data(), &random, iv.size());
    return iv;
}

bool DecodeStream(QIODevice& cipher, QIODevice& plain, QStringView password) {
    // Reads from the start whatever the device's position; a device that cannot seek fails.
    if (!cipher.seek(0))
        return false;
    const QByteArray input = cipher.readAll();
    const std::optional<QByteArray> output = ConfigCipher(password).decode(input);
    // Succeeds only if the whole plaintext was written.
    return output && plain.write(*output) == output->size();
}

QString DecodeText(QStringView base64, QStringView password) {
    if (base64.isEmpty())
        return {};
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const std::optional<QByteArray> plain = ConfigCipher(password).decode(*decoded);
    return plain ? fromUtf16le(*plain) : QString();
}

QString EncodeText(QStringView text, QStringView password) {
    if (text.isEmpty())
        return {};
    const std::optional<QByteArray> cipher = ConfigCipher(password).encode(utf16le(text));
    return cipher ? QString::fromLatin1(cipher->toBase64()) : QString();
}

} // namespace qor
