#include "codec/game_frame.h"

namespace qor {

QByteArray buildFrame(int serial, QByteArrayView payload) {
    QByteArray frame;
    frame.reserve(payload.size() + 13);
    frame.append('#').append(QByteArray::number(serial)).append(payload).append('!');
    return frame;
}

int nextFrameSerial(int serial) {
    return serial + 1 > 9 ? 1 : serial + 1;
}

FrameExtractor::Output FrameExtractor::feed(QByteArrayView received) {
    Output output;
    // In slices, so that a huge read never holds more than twice the cap.
    while (!received.isEmpty()) {
        const qsizetype take = std::min(received.size(), kMaxPending);
        const QByteArrayView slice = received.first(take);
        received = received.sliced(take);
        // What stays pending after an extraction holds no "!" (unless it is one character),
        // so a slice without one cannot complete a message: no need to scan again.
        const bool mayComplete = slice.contains('!') || buffer_.size() < 2;
        buffer_.append(slice);
        if (mayComplete)
            extract(output.messages);
        if (buffer_.size() > kMaxPending) {
            buffer_.clear();
            output.drop = true;
            break;
        }
    }
    return output;
}

// While at least 2 characters and a "!" are pending: drop up to and including the first "#"
// (everything when there is none); the message runs to the next "!". Without a "!" after
// the "#", the "#" and the rest stay pending.
void FrameExtractor::extract(QList<QByteArray>& messages) {
    const QByteArrayView all(buffer_);
    qsizetype start = 0;
    while (all.size() - start >= 2 && all.indexOf('!', start) >= 0) {
        const qsizetype hash = all.indexOf('#', start);
        if (hash < 0) {
            start = all.size();
            break;
        }
        const qsizetype end = all.indexOf('!', hash + 1);
        if (end < 0) {
            start = hash; // "#" + the rest
            break;
        }
        messages.append(all.sliced(hash + 1, end - hash - 1).toByteArray());
        start = end + 1;
    }
    buffer_.remove(0, start);
}

} // namespace qor
