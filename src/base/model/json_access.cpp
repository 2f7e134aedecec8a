/*
 * Turns JSON values of any kind into the text or 32-bit integer that the model's fields hold, and
 * gives typed access to nested objects and arrays. A value of the wrong kind never fails a read;
 * it reads as empty text, 0 or nothing. text() keeps whole numbers exact beyond double precision,
 * and integer() cuts toward zero and checks the range, sending strings through toInt().
 */
#include "model/json_access.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

namespace qor::json {

namespace {

// Integral doubles up to this magnitude print exactly without an exponent.
constexpr double kExactIntegral = 9007199254740992.0; // 2^53

} // namespace

QString text(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    // toInteger(0) gives 0 both for a real 0 and for a value that is no whole qint64, so a second
    // call with fallback 1 tells the two apart. A 0 reads 0 both times and prints "0"; 2.5 reads 0
    // and then 1, so it falls through.
    case QJsonValue::Double: {
        // The reader keeps integers up to 2^63 exactly; as a double they would lose digits
        // above 2^53 (an id of 12345678901234567 would read as ...568).
        if (const qint64 whole = value.toInteger(0); whole != 0 || value.toInteger(1) == 0)
            return QString::number(whole);
        const double number = value.toDouble();
        // A whole double too large for qint64, such as 1e20, fails the magnitude test and prints
        // in shortest form as "1e+20"; 2.5 is not whole and prints as "2.5".
        if (std::trunc(number) == number && std::fabs(number) <= kExactIntegral)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

qint32 integer(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Double: {
        // The value is cut toward zero before the range check, so -2.7 gives -2 and 3e9 gives 0
        // rather than a wrapped value.
        const double number = std::trunc(value.toDouble());
        if (number < std::numeric_limits<qint32>::min() ||
            number > std::numeric_limits<qint32>::max())
            return 0;
        return static_cast<qint32>(number);
    }
    case QJsonValue::String:
        return toInt(value.toString());
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

std::optional<QJsonObject> object(const QJsonObject& object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<QJsonArray> array(const QJsonObject& object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

qint32 toInt(QStringView text, qint32 fallback) {
    bool ok = false;
    // Only base 10 is read, after trimming: " 42 " gives 42, while "4.2", "0x10" or a value past
    // the 32-bit range leaves ok false and returns the fallback.
    const qint32 value = text.trimmed().toInt(&ok, 10);
    return ok ? value : fallback;
}

std::optional<QJsonObject> parseObject(const QString& text) {
    QJsonParseError error{};
    // A top-level array parses without error but fails isObject, so it too gives nothing.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace qor::json
