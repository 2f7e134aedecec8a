/*
 * Implements base64 bit packing over a chosen alphabet. create checks the 64 characters and builds
 * two tables: characters_ maps an index to its character, and values_ maps an ASCII code back to
 * its index, with -1 for characters outside the alphabet. encode and decode use only these tables,
 * and the string helpers add UTF-8 conversion around them.
 */
#include "codec/alphabet64.h"

namespace qor {

Result<Alphabet64> Alphabet64::create(QStringView characters) {
    if (characters.size() != 64)
        return fail(QStringLiteral("the text alphabet has %1 characters instead of 64")
                        .arg(characters.size()));
    Alphabet64 alphabet;
    // -1 marks "not in the alphabet" and lets the loop below detect repeated characters.
    alphabet.values_.fill(-1);
    for (int i = 0; i < 64; ++i) {
        const char16_t c = characters[i].unicode();
        // Keeping every character within 0x21–0x7E keeps it below 128, the size of values_; "=" is
        // excluded because it is the padding.
        if (c < 0x21 || c > 0x7E || c == '=')
            return fail(QStringLiteral("the text alphabet holds a character that is not printable "
                                       "ASCII or is \"=\" (position %1)")
                            .arg(i + 1));
        if (alphabet.values_[c] >= 0)
            return fail(QStringLiteral("the text alphabet holds \"%1\" twice").arg(QChar(c)));
        alphabet.values_[c] = static_cast<std::int8_t>(i);
        alphabet.characters_[i] = static_cast<char>(c);
    }
    return alphabet;
}

QByteArray Alphabet64::encode(QByteArrayView bytes) const {
    QByteArray out;
    // For example, 5 bytes reserve (5+2)/3*4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    qsizetype i = 0;
    const auto byte = [&bytes](qsizetype at) { return std::uint32_t(std::uint8_t(bytes[at])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes make 24 bits, read as four 6-bit indices from the top.
        const std::uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6)
            out.append(characters_[(group >> shift) & 63]);
    }
    const qsizetype rest = bytes.size() - i;
    if (rest > 0) {
        // With one leftover byte 0xFF, the group is 0xFF0000, giving indices 63 and 48, then "==".
        const std::uint32_t group = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        out.append(characters_[(group >> 18) & 63]);
        out.append(characters_[(group >> 12) & 63]);
        out.append(rest == 2 ? characters_[(group >> 6) & 63] : '=');
        out.append('=');
    }
    return out;
}

Result<QByteArray> Alphabet64::decode(QByteArrayView text, qsizetype maxBytes) const {
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 3);
    // A negative maxBytes means no limit; once it is reached, put drops bytes and the main loop
    // stops.
    const auto full = [&] { return maxBytes >= 0 && out.size() >= maxBytes; };
    const auto put = [&](std::uint32_t value) {
        if (!full())
            out.append(static_cast<char>(value));
    };

    char group[4];
    int count = 0;
    // A group of count characters, "=" only in the last two places.
    const auto flush = [&]() -> bool {
        std::uint32_t bits = 0;
        int used = 0;
        // Stops at the first "="; used counts the real characters before it.
        for (; used < count && group[used] != '='; ++used) {
            const auto c = static_cast<std::uint8_t>(group[used]);
            if (c >= 128 || values_[c] < 0)
                return false;
            // Each character fills the next 6 bits from bit 18 down.
            bits |= std::uint32_t(values_[c]) << (18 - 6 * used);
        }
        if (used < 2)
            return false; // "=" can end a group only after two characters
        for (int k = used; k < count; ++k)
            if (group[k] != '=')
                return false;
        // Two characters carry 12 bits, enough for one byte; three give two bytes, four give
        // three.
        put(bits >> 16 & 0xFF);
        if (used >= 3)
            put(bits >> 8 & 0xFF);
        if (used == 4)
            put(bits & 0xFF);
        count = 0;
        return true;
    };

    // After the limit, the rest of the text is not checked at all.
    for (char c : text) {
        if (full())
            break;
        // Line breaks are skipped anywhere, even inside a group.
        if (c == '\r' || c == '\n')
            continue;
        group[count++] = c;
        if (count == 4 && !flush())
            return fail(QStringLiteral("a character outside the text alphabet"));
    }
    // A final group of 2 or 3 characters without padding still decodes; 1 character fails.
    if (count > 0 && !full() && !flush())
        return fail(QStringLiteral("a character outside the text alphabet, or a group of one "
                                   "character at the end"));
    return out;
}

QByteArray EncodeString(QStringView text, const Alphabet64& alphabet) {
    return alphabet.encode(text.toUtf8());
}

Result<QString> DecodeString(QByteArrayView text, const Alphabet64& alphabet) {
    Result<QByteArray> bytes = alphabet.decode(text);
    if (!bytes)
        return fail(bytes.error());
    return QString::fromUtf8(*bytes);
}

} // namespace qor
