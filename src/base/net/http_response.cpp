/*
 * Reads headers by case-insensitive name and decodes the body by its declared charset, falling
 * back to UTF-8.
 */
#include "net/http_response.h"

#include "codec/ansi_text.h"

#include <QRegularExpression>

namespace qor {

QByteArray HttpHead::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QByteArray HttpHead::charset() const {
    // For text/html; charset="utf-8" the capture is utf-8: a quote, semicolon or whitespace ends
    // the name.
    static const QRegularExpression pattern(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match =
        pattern.match(QString::fromLatin1(header("Content-Type")));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

QString HttpResponse::text() const {
    const QByteArray declared = charset();
    if (!declared.isEmpty())
        if (const std::optional<QString> text = decodeCharset(declared, body))
            return *text;
    return QString::fromUtf8(body);
}

} // namespace qor
