/*
 * Converts between text and the length-prefixed ANSI bytes of record fields, enforcing the
 * capacity on write and clamping on read.
 */
#include "datfile/short_text.h"

#include "codec/ansi_text.h"

#include <algorithm>

namespace qor {

Result<QByteArray> shortTextBytes(QStringView text, int capacity) {
    bool lossless = true;
    QByteArray ansi = toAnsi(text, &lossless);
    if (!lossless)
        return fail(QStringLiteral("has no ANSI form (a character is not in the code page)"));
    if (ansi.size() > capacity)
        return fail(QStringLiteral("is longer than %1 bytes in the ANSI code page (%2 bytes)")
                        .arg(capacity)
                        .arg(ansi.size()));
    return ansi;
}

QString readShortText(QByteArrayView field, int capacity) {
    // The length byte is read unsigned and capped: a length of 250 in a 100-byte field reads only
    // 100 bytes.
    const int length = std::min<int>(static_cast<quint8>(field[0]), capacity);
    return fromAnsi(field.sliced(1, length));
}

} // namespace qor
