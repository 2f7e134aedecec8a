/*
 * Writes JSON values with no blanks between tokens, with writeObject and writeValue recursing into
 * each other through nested arrays and objects. plainText builds on this to give the unquoted text
 * of a single value.
 */
#include "account/compact_json.h"

#include <QJsonArray>
#include <QLocale>

namespace qor {

namespace {

void writeString(QByteArray& out, const QString& text) {
    out += '"';
    // Works on the UTF-8 bytes, so multi-byte characters pass through whole; control characters
    // such as a line feed are written raw.
    for (const char c : text.toUtf8()) {
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\0')
            out += "\\u0000";
        else
            out += c;
    }
    out += '"';
}

void writeValue(QByteArray& out, const QJsonValue& value);

void writeObject(QByteArray& out, const QJsonObject& object) {
    out += '{';
    bool first = true;
    // Members come out in QJsonObject's iteration order, which is sorted by name.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!first)
            out += ',';
        first = false;
        writeString(out, it.key());
        out += ':';
        writeValue(out, it.value());
    }
    out += '}';
}

void writeValue(QByteArray& out, const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double: {
        // Whole numbers as their decimal digits; others in the shortest exact form.
        const double number = value.toDouble();
        // toInteger yields the default 0 unless the value is a whole number that fits qint64, so
        // 3.0 writes "3", while for 2.5 it compares 0 with 2.5 and writes "2.5".
        const qint64 whole = value.toInteger(0);
        out += whole == number ? QByteArray::number(whole)
                               : QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case QJsonValue::String:
        writeString(out, value.toString());
        break;
    case QJsonValue::Array: {
        out += '[';
        bool first = true;
        for (const QJsonValue& element : value.toArray()) {
            if (!first)
                out += ',';
            first = false;
            writeValue(out, element);
        }
        out += ']';
        break;
    }
    case QJsonValue::Object:
        writeObject(out, value.toObject());
        break;
    case QJsonValue::Null:
    // Undefined, as returned for a missing member, is written as null too.
    case QJsonValue::Undefined:
        out += "null";
        break;
    }
}

} // namespace

QByteArray compactJson(const QJsonObject& object) {
    QByteArray out;
    writeObject(out, object);
    return out;
}

QByteArray compactJson(const QJsonValue& value) {
    QByteArray out;
    writeValue(out, value);
    return out;
}

QString plainText(const QJsonValue& value) {
    // Strings come back without quotes or escapes; numbers, booleans, arrays and objects come back
    // in their compact form, for example true as "true".
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(compactJson(value));
}

} // namespace qor
