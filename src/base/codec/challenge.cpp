/*
 * Builds and answers the connect challenge by nesting two encodings: the configuration cipher
 * under a handshake key, inside the 64-alphabet text encoding. answerChallenge and
 * checkChallengeAnswer share answerText, so the answer the checker expects is the one the answerer
 * produces.
 */
#include "codec/challenge.h"

#include "codec/config_codec.h"
#include "codec/md5_digest.h"

namespace qor {

namespace {

QString answerText(QStringView token) {
    return MD5String(MD5String(token));
}

} // namespace

Result<QByteArray> answerChallenge(QByteArrayView received, const Alphabet64& alphabet,
                                   const HandshakeKeys& keys) {
    // The two framing characters plus at least one payload character.
    if (received.size() < 3)
        return fail(QStringLiteral("the challenge is empty"));
    // Drops the first and last characters: "#abc!" becomes "abc", matching what buildChallenge
    // wraps around the payload.
    const Result<QString> cipher = DecodeString(received.sliced(1, received.size() - 2), alphabet);
    if (!cipher)
        return fail(QStringLiteral("the challenge is not in the text encoding: ") + cipher.error());
    const QString token = DecodeText(*cipher, keys.key1);
    // DecodeText returns empty on any failure, so an empty token means a wrong key or damaged
    // text.
    if (token.isEmpty())
        return fail(QStringLiteral("the challenge does not decrypt under the first handshake key"));
    const QString sealed = EncodeText(answerText(token), keys.key2);
    return EncodeString(sealed, alphabet);
}

QByteArray buildChallenge(QStringView token, const Alphabet64& alphabet,
                          const HandshakeKeys& keys) {
    return '#' + EncodeString(EncodeText(token, keys.key1), alphabet) + '!';
}

bool checkChallengeAnswer(QByteArrayView answer, QStringView token, const Alphabet64& alphabet,
                          const HandshakeKeys& keys) {
    const Result<QString> sealed = DecodeString(answer, alphabet);
    // Text that fails to decode counts as a wrong answer.
    return sealed && DecodeText(*sealed, keys.key2) == answerText(token);
}

} // namespace qor
