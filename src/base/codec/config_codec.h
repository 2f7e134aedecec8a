// The configuration codec: Blowfish in CBC mode under a key derived from a password text,
// the first 8 bytes the initial vector, a stealing rule for a final partial block.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QIODevice;

namespace qor {

class ConfigCipher {
public:
    static constexpr int kBlock = 8;
    using Iv = std::array<std::uint8_t, kBlock>;

    // Key: SHA-1 of the password's UTF-16LE bytes, used whole as the Blowfish key.
    explicit ConfigCipher(QStringView password);
    ~ConfigCipher();
    ConfigCipher(ConfigCipher&&) noexcept;
    ConfigCipher& operator=(ConfigCipher&&) noexcept;

    // One decoding pass: the output is 8 bytes shorter than the input. Fails when the input is
    // shorter than the IV, or when a partial final block has no full block to steal from.
    std::optional<QByteArray> decode(QByteArrayView input) const;
    // The inverse: the IV followed by the cipher text. Fails for 1 to 7 plain bytes.
    std::optional<QByteArray> encode(QByteArrayView plain, const Iv& iv) const;
    // As above with a fresh random IV.
    std::optional<QByteArray> encode(QByteArrayView plain) const;

    static Iv randomIv();

private:
    struct Key;
    std::unique_ptr<Key> key_;
};

// One decoding pass over whole streams: the cipher text is read from its start whatever its
// position, the plain text written at the output's current position.
bool DecodeStream(QIODevice& cipher, QIODevice& plain, QStringView password);

// Base64 cipher text to text (plain bytes read as UTF-16LE); empty when it cannot be decoded.
QString DecodeText(QStringView base64, QStringView password);
// Text (as UTF-16LE) to base64 cipher text under a fresh random IV; empty for an empty text or
// for a text too short to encode (1 to 3 characters).
QString EncodeText(QStringView text, QStringView password);

} // namespace qor
