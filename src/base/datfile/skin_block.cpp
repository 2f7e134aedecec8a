#include "datfile/skin_block.h"

#include "codec/config_codec.h"
#include "codec/zlib_stream.h"
#include "datfile/dat_layout.h"

namespace qor {

QByteArray encodeSkinBlock(QByteArrayView componentStream) {
    // A zlib stream is never shorter than one cipher block, so encoding cannot fail.
    return *ConfigCipher(dat::kSkinPassword).encode(zlibCompress(componentStream));
}

Result<QByteArray> decodeSkinBlock(QByteArrayView block) {
    const std::optional<QByteArray> compressed = ConfigCipher(dat::kSkinPassword).decode(block);
    if (!compressed)
        return fail(QStringLiteral("the skin block is too short to decrypt"));
    std::optional<QByteArray> stream = zlibInflate(*compressed, kMaxComponentStream);
    if (!stream)
        return fail(QStringLiteral("the skin block does not inflate"));
    return std::move(*stream);
}

} // namespace qor
