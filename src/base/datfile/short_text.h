// Length-prefixed ANSI short texts of the .dat records: the rule for what fits a field.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace qor {

// The ANSI bytes of `text` for a field of `capacity` bytes; fails with the reason that applies
// ("has no ANSI form" or "is longer than N bytes").
Result<QByteArray> shortTextBytes(QStringView text, int capacity);

// The text stored at `field` (a length byte, then the bytes); a length beyond the capacity is
// damage and reads no further than the field.
QString readShortText(QByteArrayView field, int capacity);

} // namespace qor
