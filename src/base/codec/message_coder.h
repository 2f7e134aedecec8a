// The game protocol's message coder: 32-byte messages as two AES-128 blocks (ECB) written in
// the 64-alphabet text encoding; the first 12 bytes are a TDefaultMessage.
#pragma once

#include "codec/alphabet64.h"
#include "codec/six_bit.h"
#include "common/result.h"

#include <QByteArray>

#include <array>
#include <memory>
#include <optional>

namespace qor {

using GameMessageBytes = std::array<std::uint8_t, 32>;

class TMessageCoder {
public:
    static constexpr int kMessageChars = 44;

    // The alphabet and the initial password are the game servers' protocol values.
    TMessageCoder(Alphabet64 alphabet, QByteArrayView initialPassword);
    ~TMessageCoder();
    TMessageCoder(TMessageCoder&&) noexcept;
    TMessageCoder& operator=(TMessageCoder&&) noexcept;

    // The key is the first 16 bytes of the password, zero-padded; the same password again
    // changes nothing.
    void SetPassWord(QByteArrayView password);
    const QByteArray& passWord() const { return FPassWord; }

    // Up to 32 bytes decoded into a zeroed buffer, each 16-byte half decrypted on its own.
    // Fails when the text is not in the alphabet.
    Result<GameMessageBytes> DecodeMessage(QByteArrayView text) const;
    // The inverse, as a game server writes a message: 44 characters.
    QByteArray encodeMessage(const GameMessageBytes& message) const;

private:
    struct Keys;
    void setKey(QByteArrayView password);

    Alphabet64 alphabet_;
    QByteArray FPassWord;
    std::unique_ptr<Keys> keys_; // FECKey128 and FDCKey128
};

// A message taken out of a frame: the header, the body after the first 44 characters.
struct GameMessage {
    TDefaultMessage header;
    QByteArray body;
};

// Nothing for a message the launcher ignores (it begins with "+" or has at most 43
// characters) or whose header does not decode.
std::optional<GameMessage> readGameMessage(QByteArrayView message, const TMessageCoder& coder);

} // namespace qor
