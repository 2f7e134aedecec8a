// The CRC-32 of zip entries, at the speed of the processor's carry-less multiply where it has
// one (several GiB a second: checking an installed client is bound by reading it).
#pragma once

#include <QtGlobal>

namespace qor {

// Continues `crc` (0 to start) over the bytes.
quint32 crc32Update(quint32 crc, const void* bytes, qsizetype size);

} // namespace qor
