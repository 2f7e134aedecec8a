// The compact JSON form of the account service: no blanks or line breaks between tokens, and
// inside strings (names included) only the quotation mark, the backslash and the character 0
// are escaped; every other character travels as its UTF-8 bytes.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

namespace qor {

QByteArray compactJson(const QJsonObject& object);
QByteArray compactJson(const QJsonValue& value);

// The plain text of a value as the signature sees it: a string's own characters, a number's
// decimal digits; other values in compact form.
QString plainText(const QJsonValue& value);

} // namespace qor
