// What a download host and the game directory hand the download engine: any bytes as a
// Content-Range header (an odd first byte puts "bytes " in front, so that the numbers are
// reached) and as a version record. A range that is read must be a consistent one.
#include "update/resumable_transfer.h"
#include "update/version_record.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray header(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (size > 0 && data[0] % 2 == 1)
        header.replace(0, 1, "bytes ");
    if (const std::optional<qor::ContentRange> range = qor::parseContentRange(header)) {
        const bool unsatisfied = range->first < 0;
        if (unsatisfied ? (range->last >= 0 || range->total < 0)
                        : (range->last < range->first ||
                           (range->total >= 0 && range->last >= range->total)))
            std::abort();
    }
    (void)qor::parseVersionRecord(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
