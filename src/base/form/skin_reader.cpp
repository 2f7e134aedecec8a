/*
 * Decodes a skin block into a form stream, reads it, and prunes the tree with applySkinSchema. A
 * decode failure leaves no root, while a read error still keeps whatever root was read.
 */
#include "form/skin_reader.h"

#include "datfile/skin_block.h"
#include "form/form_reader.h"
#include "form/skin_filter.h"

namespace qor {

SkinReadResult ReadSkin(QByteArrayView skinBlock) {
    SkinReadResult result;
    const Result<QByteArray> stream = decodeSkinBlock(skinBlock);
    if (!stream) {
        result.error = stream.error();
        return result;
    }
    FormReadResult read = readForm(*stream);
    result.error = read.error;
    result.hasRoot = read.hasRoot;
    if (read.hasRoot) {
        result.root = std::move(read.root);
        result.skipped = applySkinSchema(result.root);
    }
    return result;
}

} // namespace qor
