// Any bytes from a game server: the challenge read and then the framed stream in reads of
// varying size, every message through the message coder. The first byte chooses between the
// bytes as they are and a text over the game alphabet with frame marks and padding, so that
// the header decoding is reached.
#include "codec/alphabet64.h"
#include "codec/challenge.h"
#include "codec/game_frame.h"
#include "codec/message_coder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr QStringView kAlphabet =
    u"qazwsxedcrfvtgbyhnujmikolpQAZWSXEDCRFVTGBYHNUJMIKOLP0987654321-_";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const qor::Alphabet64 alphabet = *qor::Alphabet64::create(kAlphabet);
    static const qor::HandshakeKeys keys{QStringLiteral("key one"), QStringLiteral("key two")};
    static const qor::TMessageCoder coder(alphabet, "development-coder-pass");
    if (size == 0)
        return 0;

    QByteArray stream;
    if (data[0] % 2 == 0) {
        stream = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    } else {
        const QByteArray marks("#!=\r");
        for (std::size_t i = 1; i < size; ++i) {
            const int v = data[i] % 68;
            stream.append(v < 64 ? char(kAlphabet[v].unicode()) : marks[v - 64]);
        }
    }

    (void)qor::answerChallenge(stream.left(512), alphabet, keys);
    qor::FrameExtractor extractor;
    qsizetype at = 0;
    for (std::size_t i = 1; at < stream.size(); ++i) {
        const qsizetype read = 1 + data[i % size] * 7;
        const qor::FrameExtractor::Output out = extractor.feed(
            QByteArrayView(stream).sliced(at).first(std::min(read, stream.size() - at)));
        at += read;
        for (const QByteArray& message : out.messages)
            (void)qor::readGameMessage(message, coder);
        if (extractor.pending().size() > qor::FrameExtractor::kMaxPending)
            std::abort();
        if (out.drop)
            break;
    }
    return 0;
}
