#include "codec/ansi_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace qor {

namespace {

#ifdef Q_OS_WIN
QStringEncoder ansiEncoder() {
    return QStringEncoder(QStringEncoder::System);
}
QStringDecoder ansiDecoder() {
    return QStringDecoder(QStringDecoder::System);
}
#else
// Qt's own table lacks GBK; the name goes through ICU.
QStringEncoder ansiEncoder() {
    return QStringEncoder("GBK", QStringConverter::Flag::Stateless);
}
QStringDecoder ansiDecoder() {
    return QStringDecoder("GBK", QStringConverter::Flag::Stateless);
}
#endif

} // namespace

QByteArray toAnsi(QStringView text, bool* lossless) {
    QStringEncoder encoder = ansiEncoder();
    QByteArray bytes = encoder.encode(text);
    if (lossless)
        *lossless = !encoder.hasError();
    return bytes;
}

QString fromAnsi(QByteArrayView bytes) {
    QStringDecoder decoder = ansiDecoder();
    return decoder.decode(bytes);
}

} // namespace qor
