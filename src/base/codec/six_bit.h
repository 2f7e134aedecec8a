// The game protocol's 6-bit encoding: every 3 bytes become 4 characters with codes 60 to 123.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace qor {

// The 12-byte message header, little-endian on the wire.
struct TDefaultMessage {
    static constexpr int kSize = 12;

    std::int32_t Recog = 0;
    std::uint16_t Ident = 0;
    std::uint16_t Param = 0;
    std::uint16_t Tag = 0;
    std::uint16_t Series = 0;

    QByteArray toBytes() const;
    // The first 12 bytes; missing bytes read as 0.
    static TDefaultMessage fromBytes(QByteArrayView bytes);
    friend bool operator==(const TDefaultMessage&, const TDefaultMessage&) = default;
};

// Output limited to 12000 characters.
QByteArray encodeSixBit(QByteArrayView bytes);
// The header's 16 characters.
QByteArray EncodeMessage(const TDefaultMessage& message);

} // namespace qor
