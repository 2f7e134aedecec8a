// Framing on the game-server connection: "#" + serial digit + payload + "!" out, "#" message
// "!" in.
#pragma once

#include <QByteArray>
#include <QList>

namespace qor {

// The frame SendSocketMsg sends.
QByteArray buildFrame(int serial, QByteArrayView payload);
// Serial numbers run 0, 1, ..., 9, 1, ..., 9: never 0 again.
int nextFrameSerial(int serial);

// The receive buffer (FBufferStr) and the extraction of messages from it. Text before a "#"
// is dropped; a message ends at the first "!".
class FrameExtractor {
public:
    // No frame this long can be legitimate (a 44-character header and a body of at most 12000
    // encoded characters); a peer that leaves more pending is dropped.
    static constexpr qsizetype kMaxPending = 64 * 1024;

    struct Output {
        QList<QByteArray> messages; // in order, possibly empty texts
        bool drop = false;          // the pending text passed the cap: end the connection
    };

    Output feed(QByteArrayView received);
    const QByteArray& pending() const { return buffer_; }
    void clear() { buffer_.clear(); }

private:
    void extract(QList<QByteArray>& messages);

    QByteArray buffer_;
};

} // namespace qor
