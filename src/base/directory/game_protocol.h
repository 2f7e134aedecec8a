// The game protocol's values from the extension block: the 64-character alphabet, the message
// coder with its initial password and the two handshake keys. The game servers use the same.
#pragma once

#include "codec/alphabet64.h"
#include "codec/challenge.h"
#include "codec/message_coder.h"
#include "common/result.h"

namespace qor {

struct LauncherExtension;

struct GameProtocol {
    Alphabet64 alphabet;
    HandshakeKeys keys;
    TMessageCoder coder;

    // Fails when the extension's alphabet cannot serve as one.
    static Result<GameProtocol> fromExtension(const LauncherExtension& extension);
};

} // namespace qor
