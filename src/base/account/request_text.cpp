#include "account/request_text.h"

namespace qor {

QString trimBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.sliced(begin, end - begin);
}

QString encodeDeviceInfo(const QString& text) {
    // The blank is kept by the percent encoder and turned into "+" afterwards; a "+" in the
    // text is encoded, so the two never meet. "~" is not among the passing characters.
    QByteArray encoded = text.toUtf8().toPercentEncoding("!$'()*@ ", "~");
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

} // namespace qor
