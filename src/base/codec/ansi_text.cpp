/*
 * Converts between QString and the ANSI bytes of this platform, and to and from GBK on any system.
 * GBK and GB18030 go through the platform layer's code-page conversion over UTF-8, while the
 * Windows ANSI path uses Qt's system codec. decodeCharset maps a declared character-set name to
 * one of these converters or to any decoder Qt knows.
 */
#include "codec/ansi_text.h"

#include "platform.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace qor {

namespace {

constexpr unsigned kGbk = 936;
constexpr unsigned kGb18030 = 54936;

QByteArray toCodePage(unsigned codePage, QStringView text, bool* lossless) {
    const std::optional<std::string> bytes =
        platform::utf8ToCodePage(codePage, text.toUtf8().toStdString(), lossless);
    // A conversion that gives nothing returns empty bytes and reports a loss when asked.
    if (!bytes && lossless)
        *lossless = false;
    return bytes ? QByteArray::fromStdString(*bytes) : QByteArray();
}

std::optional<QString> fromCodePage(unsigned codePage, QByteArrayView bytes) {
    const std::optional<std::string> text =
        platform::codePageToUtf8(codePage, bytes.toByteArray().toStdString());
    // nullopt when the platform cannot convert, so callers can choose their own fallback.
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

} // namespace

#ifdef Q_OS_WIN
QByteArray toAnsi(QStringView text, bool* lossless) {
    QStringEncoder encoder(QStringEncoder::System);
    QByteArray bytes = encoder.encode(text);
    // The system's converter puts a default or best-fit character in silently: only the way
    // back tells whether the text survived.
    if (lossless)
        *lossless = !encoder.hasError() && fromAnsi(bytes) == text;
    return bytes;
}

QString fromAnsi(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::System);
    return decoder.decode(bytes);
}
#else
QByteArray toAnsi(QStringView text, bool* lossless) {
    return toGbk(text, lossless);
}

QString fromAnsi(QByteArrayView bytes) {
    return fromGbk(bytes);
}
#endif

// Only the flag from toAnsi is used; the encoded bytes are discarded.
bool ansiHolds(QStringView text) {
    bool lossless = true;
    toAnsi(text, &lossless);
    return lossless;
}

QByteArray toGbk(QStringView text, bool* lossless) {
    return toCodePage(kGbk, text, lossless);
}

QString fromGbk(QByteArrayView bytes) {
    // A failed conversion gives an empty string, which looks the same as empty input.
    return fromCodePage(kGbk, bytes).value_or(QString());
}

std::optional<QString> decodeCharset(QByteArrayView charset, QByteArrayView bytes) {
    // Lower-cased, so "GBK" and "gbk" match the same name.
    const QByteArray name = charset.toByteArray().toLower();
    if (name == "gbk" || name == "gb2312" || name == "cp936" || name == "x-gbk")
        return fromGbk(bytes);
    if (name == "gb18030") // GBK is its two-byte part, where a system lacks it
        return fromCodePage(kGb18030, bytes).value_or(fromGbk(bytes));
    QStringDecoder decoder(name.constData());
    // An unknown name gives nullopt, unlike an empty text, which decodes to an empty string.
    if (!decoder.isValid())
        return std::nullopt;
    return decoder.decode(bytes);
}

} // namespace qor
