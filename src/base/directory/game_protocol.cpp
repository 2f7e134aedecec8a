/*
 * Builds the game protocol from extension values, failing only when the alphabet text is rejected;
 * the coder gets its password as UTF-8 bytes.
 */
#include "directory/game_protocol.h"

#include "datfile/extension_block.h"

namespace qor {

Result<GameProtocol> GameProtocol::fromExtension(const LauncherExtension& extension) {
    Result<Alphabet64> alphabet = Alphabet64::create(extension.alphabet64);
    if (!alphabet)
        return fail(QStringLiteral("alphabet64: ") + alphabet.error());
    TMessageCoder coder(*alphabet, extension.coderPassword.toUtf8());
    return GameProtocol{
        *alphabet, {extension.handshakeKey1, extension.handshakeKey2}, std::move(coder)};
}

} // namespace qor
