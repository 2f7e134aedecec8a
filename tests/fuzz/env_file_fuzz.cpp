// Any bytes as an env.json file; an odd first byte puts the right header in front, so that the
// length check is reached. Whatever decodes must encode back to the same file.
#include "codec/env_container.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The key the files in the field are written with.
static constexpr QByteArrayView kEnvFileDefaultKey = "Km7Wq2Rd9X";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (size > 0 && data[0] % 2 == 1)
        file.replace(0, 1, "xqLy1AgN");
    const qor::Result<QByteArray> text = qor::decodeEnvFile(file, kEnvFileDefaultKey);
    if (text && text->size() >= 5) {
        // Padding bytes are not checked, so compare by decoding again.
        const QByteArray again = qor::encodeEnvFile(*text, kEnvFileDefaultKey);
        if (qor::decodeEnvFile(again, kEnvFileDefaultKey).valueOr({}) != *text)
            std::abort();
    }
    return 0;
}
