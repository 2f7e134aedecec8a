/*
 * Holds an AES-128 key pair derived from a password, together with an alphabet for text. Decoding
 * turns 44 characters into 32 bytes and decrypts them as two independent blocks, and encoding does
 * the reverse. readGameMessage splits a received message into its decoded 12-byte header and the
 * body, which is kept as received.
 */
#include "codec/message_coder.h"

#include <nettle/aes.h>

#include <cstring>

namespace qor {

// Both schedules are kept because nettle needs a separate decryption schedule for the same AES
// key.
struct TMessageCoder::Keys {
    aes128_ctx FECKey128;
    aes128_ctx FDCKey128;
};

TMessageCoder::TMessageCoder(Alphabet64 alphabet, QByteArrayView initialPassword)
    : alphabet_(std::move(alphabet)), keys_(std::make_unique<Keys>()) {
    setKey(initialPassword);
}

TMessageCoder::~TMessageCoder() = default;
TMessageCoder::TMessageCoder(TMessageCoder&&) noexcept = default;
TMessageCoder& TMessageCoder::operator=(TMessageCoder&&) noexcept = default;

void TMessageCoder::SetPassWord(QByteArrayView password) {
    // Comparing first skips rebuilding both schedules when the password has not changed.
    if (password != FPassWord)
        setKey(password);
}

void TMessageCoder::setKey(QByteArrayView password) {
    FPassWord = password.toByteArray();
    std::uint8_t key[AES128_KEY_SIZE] = {};
    if (!password.isEmpty())
        std::memcpy(key, password.data(), std::min<std::size_t>(password.size(), sizeof key));
    aes128_set_encrypt_key(&keys_->FECKey128, key);
    aes128_set_decrypt_key(&keys_->FDCKey128, key);
}

Result<GameMessageBytes> TMessageCoder::DecodeMessage(QByteArrayView text) const {
    GameMessageBytes message{};
    const Result<QByteArray> bytes = alphabet_.decode(text, qsizetype(message.size()));
    if (!bytes)
        return fail(bytes.error());
    // The decoder was limited to the buffer's 32 bytes; a shorter result leaves the rest of the
    // zeroed buffer at 0.
    std::memcpy(message.data(), bytes->constData(), static_cast<std::size_t>(bytes->size()));
    aes128_decrypt(&keys_->FDCKey128, message.size(), message.data(), message.data());
    return message;
}

QByteArray TMessageCoder::encodeMessage(const GameMessageBytes& message) const {
    GameMessageBytes cipher;
    aes128_encrypt(&keys_->FECKey128, message.size(), cipher.data(), message.data());
    return alphabet_.encode(QByteArrayView(cipher.data(), qsizetype(cipher.size())));
}

std::optional<GameMessage> readGameMessage(QByteArrayView message, const TMessageCoder& coder) {
    if (message.startsWith('+') || message.size() < TMessageCoder::kMessageChars)
        return std::nullopt;
    const Result<GameMessageBytes> bytes =
        coder.DecodeMessage(message.first(TMessageCoder::kMessageChars));
    if (!bytes)
        return std::nullopt;
    // Only the first 12 of the 32 decoded bytes are read. The body is taken as received, without
    // decoding.
    return GameMessage{TDefaultMessage::fromBytes(QByteArrayView(bytes->data(), 12)),
                       message.sliced(TMessageCoder::kMessageChars).toByteArray()};
}

} // namespace qor
