/*
 * Forwards to libdeflate's CRC-32, which continues from the given value.
 */
#include "codec/crc32.h"

#include <libdeflate.h>

namespace qor {

quint32 crc32Update(quint32 crc, const void* bytes, qsizetype size) {
    return libdeflate_crc32(crc, bytes, size_t(size));
}

} // namespace qor
