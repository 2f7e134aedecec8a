// One typed value of a form stream. It keeps the exact type (and, for ANSI and UTF-8 strings and
// floating-point numbers, the exact bytes) the stream used, so that writing it back gives the same
// bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qor {

// The value types of the format, with their codes in the stream.
enum class FormValueType : quint8 {
    Null = 0,
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5, // 80-bit floating point
    String = 6,   // ANSI, 1-byte length
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12, // ANSI, 4-byte length
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16, // 64-bit integer, value times 10000
    Date = 17,     // double, days since 1899-12-30
    WString = 18,  // UTF-16
    Int64 = 19,
    UTF8String = 20,
    Double = 21,
};
inline constexpr quint8 kLastFormValueType = 21;
// "Int8", "WString"...: for messages.
const char* formValueTypeName(FormValueType type);

struct FormProperty;
struct CollectionItem;

class FormValue {
public:
    // Out of line: the members hold vectors of types completed only below.
    FormValue(); // Null
    FormValue(const FormValue& other);
    FormValue(FormValue&& other) noexcept;
    FormValue& operator=(const FormValue& other);
    FormValue& operator=(FormValue&& other) noexcept;
    ~FormValue();

    static FormValue null();
    static FormValue nil();
    static FormValue boolean(bool value);
    // The smallest of Int8, Int16, Int32 and Int64 that holds the value.
    static FormValue integer(qint64 value);
    // Nothing when `type` is no integer type or cannot hold the value.
    static std::optional<FormValue> integer(FormValueType type, qint64 value);
    // The string type a writer chooses for the text: String (or LString past 255 bytes) for ASCII,
    // otherwise the shorter of UTF8String and WString.
    static FormValue text(const QString& text);
    // String (at most 255 bytes) or LString from ANSI bytes; nothing for other types or lengths.
    static std::optional<FormValue> ansi(FormValueType type, const QByteArray& raw);
    static FormValue utf8(const QByteArray& raw);
    static FormValue wide(const QString& text);
    static FormValue ident(const QString& name);
    static FormValue binary(const QByteArray& bytes);
    static FormValue set(const QStringList& elements);
    static FormValue list(std::vector<FormValue> items);
    static FormValue collection(std::vector<CollectionItem> items);
    // Extended (10 bytes), Single (4), Double or Date (8), little-endian; nothing otherwise.
    static std::optional<FormValue> real(FormValueType type, QByteArrayView raw);
    static FormValue extended(double value); // exact: every double has an 80-bit form
    static FormValue single(float value);
    static FormValue doubleValue(double value);
    static FormValue date(double value);
    static FormValue currency(qint64 scaled); // the stored integer: value times 10000

    FormValueType type() const { return type_; }
    bool isInteger() const;
    bool isString() const; // String, LString, WString, UTF8String
    bool isFloat() const;  // Extended, Single, Double, Date
    bool isBoolean() const { return type_ == FormValueType::False || type_ == FormValueType::True; }

    qint64 toInteger() const { return integer_; } // integers; Currency's stored integer
    double toDouble() const;                      // floats, integers, Currency
    bool toBool() const { return type_ == FormValueType::True; }
    // Strings (decoded) and identifiers.
    const QString& toString() const { return text_; }
    // Binary data; the stored bytes of ANSI and UTF-8 strings and of floats.
    const QByteArray& bytes() const { return bytes_; }
    const QStringList& setElements() const { return set_; }
    const std::vector<FormValue>& listItems() const { return list_; }
    const std::vector<CollectionItem>& collectionItems() const { return items_; }
    std::vector<CollectionItem>& collectionItems() { return items_; }

    bool operator==(const FormValue& other) const;

private:
    explicit FormValue(FormValueType type);

    FormValueType type_ = FormValueType::Null;
    qint64 integer_ = 0;
    QString text_;
    QByteArray bytes_;
    QStringList set_;
    std::vector<FormValue> list_;
    std::vector<CollectionItem> items_;
};

// A property as the stream names it; nested properties use dotted paths ("Font.Name").
struct FormProperty {
    QString name;
    FormValue value;
    bool operator==(const FormProperty& other) const;
};

struct CollectionItem {
    std::optional<FormValue> index; // Int8, Int16 or Int32 when the stream gave one
    std::vector<FormProperty> properties;
    bool operator==(const CollectionItem& other) const;
};

// The property of that name (compared without regard to ASCII case, as the format does).
const FormProperty* findProperty(const std::vector<FormProperty>& properties, QStringView name);

} // namespace qor
