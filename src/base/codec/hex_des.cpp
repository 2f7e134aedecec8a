/*
 * Encrypts with single DES in ECB mode after padding every text with 1 to 8 bytes that each hold
 * the pad count, and writes the result as lower-case hex. Decoding checks every character first,
 * turns the digit pairs of whole 8-byte blocks back into bytes, decrypts them, then trims small
 * trailing bytes.
 */
#include "codec/hex_des.h"

#include <nettle/des.h>

#include <algorithm>
#include <cstring>

namespace qor {

namespace {

constexpr int kBlock = DES_BLOCK_SIZE;

des_ctx desKey(QByteArrayView key) {
    std::uint8_t bytes[DES_KEY_SIZE] = {};
    if (!key.isEmpty())
        std::memcpy(bytes, key.data(), std::min<std::size_t>(key.size(), sizeof bytes));
    des_ctx ctx;
    // Parity bits are ignored; a weak key is still set up (0 means "weak", not "unusable").
    des_set_key(&ctx, bytes);
    return ctx;
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    // -1 marks a character that is not a hex digit; DecodeHexText checks every character with this
    // before pairing, so the pair loop never sees -1.
    return -1;
}

} // namespace

Result<QString> EncodeHexText(QByteArrayView plain, QByteArrayView key) {
    if (!plain.isEmpty() && plain.back() == '\0')
        return fail(QStringLiteral("Error: the last char is NULL char."));
    // Always 1 to 8: a 13-byte text gets 3 bytes of value 3, and a 16-byte text gets a whole block
    // of 8s, so the padded text is a multiple of 8 bytes.
    const int pad = kBlock - int(plain.size() % kBlock);
    QByteArray padded = plain.toByteArray();
    padded.append(pad, static_cast<char>(pad));

    const des_ctx ctx = desKey(key);
    auto* data = reinterpret_cast<std::uint8_t*>(padded.data());
    des_encrypt(&ctx, static_cast<size_t>(padded.size()), data, data); // ECB: block by block
    return QString::fromLatin1(padded.toHex());
}

Result<QByteArray> DecodeHexText(QStringView hex, QByteArrayView key) {
    for (QChar c : hex)
        if (hexValue(c) < 0)
            return fail(QStringLiteral("Error: not a Hex String"));
    // Whole blocks only: 35 digits make 17 bytes, which are cut to 16.
    const qsizetype whole = hex.size() / 2 / kBlock * kBlock;
    QByteArray bytes(whole, Qt::Uninitialized);
    for (qsizetype i = 0; i < whole; ++i)
        bytes[i] = static_cast<char>(hexValue(hex[2 * i]) << 4 | hexValue(hex[2 * i + 1]));

    const des_ctx ctx = desKey(key);
    auto* data = reinterpret_cast<std::uint8_t*>(bytes.data());
    des_decrypt(&ctx, static_cast<size_t>(bytes.size()), data, data);
    qsizetype end = bytes.size();
    while (end > 0 && static_cast<std::uint8_t>(bytes[end - 1]) <= 8)
        --end;
    bytes.truncate(end);
    return bytes;
}

} // namespace qor
