// The game protocol's text encoding: the bit layout of base64 (RFC 4648, "=" padding) over an
// alphabet of 64 printable ASCII characters that the game servers choose.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace qor {

class Alphabet64 {
public:
    // 64 distinct printable ASCII characters, none of them "=".
    static Result<Alphabet64> create(QStringView characters);

    QByteArray encode(QByteArrayView bytes) const;
    // CR and LF between characters are skipped; a group ends after one byte when its third
    // character is "=", after two when its fourth is; a final group of 2 or 3 characters gives
    // the bytes it holds. Stops once maxBytes bytes are out (-1: no limit). Fails on a character
    // outside the alphabet or a group of one character.
    Result<QByteArray> decode(QByteArrayView text, qsizetype maxBytes = -1) const;

private:
    Alphabet64() = default;

    std::array<char, 64> characters_{};
    std::array<std::int8_t, 128> values_{};
};

// Text as UTF-8, then encoded.
QByteArray EncodeString(QStringView text, const Alphabet64& alphabet);
// Decoded, then read as UTF-8.
Result<QString> DecodeString(QByteArrayView text, const Alphabet64& alphabet);

} // namespace qor
