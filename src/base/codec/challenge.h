// The game server's challenge on connect and the launcher's answer. The server sends a token
// enciphered with the configuration cipher under the first handshake key; the answer is the
// MD5 of the MD5 of the token, enciphered under the second key; both travel in the 64-alphabet
// text encoding.
#pragma once

#include "codec/alphabet64.h"
#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace qor {

struct HandshakeKeys {
    QString key1; // the server's token
    QString key2; // the launcher's answer
};

// The received text taken as one frame: its first and last characters dropped. The result is
// the payload for SendSocketMsg; a failure says why the text is no challenge.
Result<QByteArray> answerChallenge(QByteArrayView received, const Alphabet64& alphabet,
                                   const HandshakeKeys& keys);

// The game server's side (development backend, tests).
QByteArray buildChallenge(QStringView token, const Alphabet64& alphabet, const HandshakeKeys& keys);
// True when the answer payload (serial digit already removed) answers the token.
bool checkChallengeAnswer(QByteArrayView answer, QStringView token, const Alphabet64& alphabet,
                          const HandshakeKeys& keys);

} // namespace qor
