// How every reader of the system takes values out of a JSON document. A missing key reads as
// empty text, 0 or no object; a number read as text gives its decimal form; a text read as a
// number gives its integer value, or 0 when it is not one.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace qor::json {

// The value as text: texts as they are, numbers in decimal form, booleans as "true"/"false";
// null, arrays, objects and missing values give empty text.
QString text(const QJsonValue& value);
// The value as a signed 32-bit integer: integral numbers in range as they are, other numbers cut
// toward zero, texts by `toInt`, true as 1; anything else (out of range included) gives 0.
qint32 integer(const QJsonValue& value);

inline QString text(const QJsonObject& object, QStringView key) {
    return text(object.value(key));
}
inline qint32 integer(const QJsonObject& object, QStringView key) {
    return integer(object.value(key));
}
// The object or array under the key; nothing when the key is missing or holds another kind.
std::optional<QJsonObject> object(const QJsonObject& object, QStringView key);
std::optional<QJsonArray> array(const QJsonObject& object, QStringView key);

// A decimal integer text (optional sign, surrounding blanks allowed) in the 32-bit range as its
// value, anything else as `fallback`.
qint32 toInt(QStringView text, qint32 fallback = 0);

// The text as a JSON object; nothing when it does not parse or is not an object.
std::optional<QJsonObject> parseObject(const QString& text);

} // namespace qor::json
