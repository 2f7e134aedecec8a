// MD5 digests (RFC 1321) as 32 upper-case hexadecimal digits.
#pragma once

#include "common/result.h"

#include <QString>

namespace qor {

// The file's bytes, read in large chunks; fails when the file cannot be opened or read.
Result<QString> MD5File(const QString& fileName);
// The text in the ANSI code page.
QString MD5String(QStringView text);
QString md5Hex(QByteArrayView bytes);

} // namespace qor
