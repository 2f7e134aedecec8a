#include "datfile/skin_block.h"

#include "codec/config_codec.h"
#include "codec/zlib_stream.h"
#include "datfile/dat_layout.h"

namespace qor::skin_block {

QByteArray encode(QByteArrayView componentStream) {
    // A zlib stream is never shorter than one cipher block, so encoding cannot fail.
    return *ConfigCipher(dat::kSkinPassword).encode(zlibCompress(componentStream));
}

std::optional<QByteArray> decode(QByteArrayView block, QString* error) {
    const std::optional<QByteArray> compressed = ConfigCipher(dat::kSkinPassword).decode(block);
    if (!compressed) {
        *error = QStringLiteral("the skin block is too short to decrypt");
        return std::nullopt;
    }
    std::optional<QByteArray> stream = zlibInflate(*compressed, kMaxComponentStream);
    if (!stream)
        *error = QStringLiteral("the skin block does not inflate");
    return stream;
}

} // namespace qor::skin_block
