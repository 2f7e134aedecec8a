/*
 * Serialises the 12-byte header as five little-endian fields, and packs bytes 6 bits at a time
 * into characters, carrying the leftover bits from one byte to the next. EncodeMessage chains the
 * two, which gives 16 characters.
 */
#include "codec/six_bit.h"

#include <QtEndian>

namespace qor {

namespace {

constexpr qsizetype kMaxOutput = 12000;
constexpr char kFirstCode = 60;

} // namespace

QByteArray TDefaultMessage::toBytes() const {
    QByteArray bytes(kSize, Qt::Uninitialized);
    char* p = bytes.data();
    qToLittleEndian(Recog, p);
    qToLittleEndian(Ident, p + 4);
    qToLittleEndian(Param, p + 6);
    qToLittleEndian(Tag, p + 8);
    qToLittleEndian(Series, p + 10);
    return bytes;
}

TDefaultMessage TDefaultMessage::fromBytes(QByteArrayView bytes) {
    char raw[kSize] = {};
    std::copy_n(bytes.data(), std::min<qsizetype>(bytes.size(), kSize), raw);
    TDefaultMessage m;
    m.Recog = qFromLittleEndian<std::int32_t>(raw);
    m.Ident = qFromLittleEndian<std::uint16_t>(raw + 4);
    m.Param = qFromLittleEndian<std::uint16_t>(raw + 6);
    m.Tag = qFromLittleEndian<std::uint16_t>(raw + 8);
    m.Series = qFromLittleEndian<std::uint16_t>(raw + 10);
    return m;
}

QByteArray encodeSixBit(QByteArrayView bytes) {
    QByteArray out;
    out.reserve(std::min(kMaxOutput, (bytes.size() + 2) / 3 * 4));
    std::uint8_t pending = 0;
    int shift = 0;
    const auto put = [&out](std::uint8_t value) {
        if (out.size() < kMaxOutput)
            out.append(static_cast<char>(value + kFirstCode));
    };
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        // shift counts the bits carried over (0, 2 or 4). The carried bits fill the high part of
        // the character and the top 6 - shift bits of b fill the rest. After 3 bytes shift reaches
        // 6, and the last 6 bits go out as a fourth character.
        put((pending | (b >> (shift + 2))) & 63);
        pending = static_cast<std::uint8_t>(static_cast<std::uint8_t>(b << (6 - shift)) >> 2) & 63;
        shift += 2;
        if (shift == 6) {
            put(pending);
            pending = 0;
            shift = 0;
        }
        if (out.size() >= kMaxOutput)
            break;
    }
    // Leftover bits go out as one more character: 1 byte gives 2 characters and 2 bytes give 3.
    if (shift > 0)
        put(pending);
    return out;
}

QByteArray EncodeMessage(const TDefaultMessage& message) {
    return encodeSixBit(message.toBytes());
}

} // namespace qor
