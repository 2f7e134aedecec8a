#include "form/form_value.h"

#include "codec/ansi_text.h"
#include "form/extended_float.h"

#include <QtEndian>

#include <bit>
#include <cstring>
#include <limits>

namespace qor {

namespace {

// Only integer types fit. Int64 holds any qint64, and every other type fits nothing, which lets
// isInteger test a type by asking whether 0 fits.
bool fits(FormValueType type, qint64 value) {
    switch (type) {
    case FormValueType::Int8:
        return value >= -128 && value <= 127;
    case FormValueType::Int16:
        return value >= -32768 && value <= 32767;
    case FormValueType::Int32:
        return value >= std::numeric_limits<qint32>::min() &&
               value <= std::numeric_limits<qint32>::max();
    case FormValueType::Int64:
        return true;
    default:
        return false;
    }
}

// The stored byte length of each floating-point type, and 0 for all other types. real and isFloat
// depend on that 0.
int realSize(FormValueType type) {
    switch (type) {
    case FormValueType::Extended:
        return extended::kSize;
    case FormValueType::Single:
        return 4;
    case FormValueType::Double:
    case FormValueType::Date:
        return 8;
    default:
        return 0;
    }
}

// The IEEE bits of the double, in little-endian order, as the stream stores Double and Date.
QByteArray doubleBytes(double value) {
    QByteArray raw(8, Qt::Uninitialized);
    qToLittleEndian<quint64>(std::bit_cast<quint64>(value), raw.data());
    return raw;
}

} // namespace

const char* formValueTypeName(FormValueType type) {
    // Indexed by the type's code, so the order must match the enum's numbering. Codes past
    // kLastFormValueType give "?".
    static const char* const kNames[] = {
        "Null",     "List", "Int8",    "Int16", "Int32",      "Extended", "String",     "Ident",
        "False",    "True", "Binary",  "Set",   "LString",    "Nil",      "Collection", "Single",
        "Currency", "Date", "WString", "Int64", "UTF8String", "Double"};
    return quint8(type) <= kLastFormValueType ? kNames[quint8(type)] : "?";
}

FormValue::FormValue() = default;
FormValue::FormValue(FormValueType type) : type_(type) {}
FormValue::FormValue(const FormValue& other) = default;
FormValue::FormValue(FormValue&& other) noexcept = default;
FormValue& FormValue::operator=(const FormValue& other) = default;
FormValue& FormValue::operator=(FormValue&& other) noexcept = default;
FormValue::~FormValue() = default;

FormValue FormValue::null() {
    return FormValue();
}

FormValue FormValue::nil() {
    return FormValue(FormValueType::Nil);
}

FormValue FormValue::boolean(bool value) {
    return FormValue(value ? FormValueType::True : FormValueType::False);
}

FormValue FormValue::integer(qint64 value) {
    // The types are tried from smallest to largest, so 200 becomes Int16, 40000 becomes Int32 and
    // 3000000000 becomes Int64. The dereference is sound because fits was just checked.
    for (FormValueType type : {FormValueType::Int8, FormValueType::Int16, FormValueType::Int32})
        if (fits(type, value))
            return *integer(type, value);
    return *integer(FormValueType::Int64, value);
}

std::optional<FormValue> FormValue::integer(FormValueType type, qint64 value) {
    if (!fits(type, value))
        return std::nullopt;
    FormValue result(type);
    result.integer_ = value;
    return result;
}

FormValue FormValue::text(const QString& text) {
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    // The length limit counts characters, which equal Latin-1 bytes for ASCII. So 255 characters
    // give a String and 256 give an LString, which keeps the ansi dereference within String's
    // limit.
    if (ascii)
        return *ansi(text.size() <= 255 ? FormValueType::String : FormValueType::LString,
                     text.toLatin1());
    const QByteArray utf8Bytes = text.toUtf8();
    // Lone surrogates have no UTF-8 form.
    if (utf8Bytes.size() < text.size() * 2 && QString::fromUtf8(utf8Bytes) == text)
        return utf8(utf8Bytes);
    return wide(text);
}

std::optional<FormValue> FormValue::ansi(FormValueType type, const QByteArray& raw) {
    // LString takes any length; String takes at most 255 bytes, and every other type is refused.
    // The decoded text is kept next to the raw bytes so that toString needs no decoding.
    if (type != FormValueType::LString && (type != FormValueType::String || raw.size() > 255))
        return std::nullopt;
    FormValue result(type);
    result.bytes_ = raw;
    result.text_ = fromAnsi(raw);
    return result;
}

FormValue FormValue::utf8(const QByteArray& raw) {
    FormValue result(FormValueType::UTF8String);
    result.bytes_ = raw;
    result.text_ = QString::fromUtf8(raw);
    return result;
}

FormValue FormValue::wide(const QString& text) {
    FormValue result(FormValueType::WString);
    result.text_ = text;
    return result;
}

FormValue FormValue::ident(const QString& name) {
    FormValue result(FormValueType::Ident);
    result.text_ = name;
    return result;
}

FormValue FormValue::binary(const QByteArray& bytes) {
    FormValue result(FormValueType::Binary);
    result.bytes_ = bytes;
    return result;
}

FormValue FormValue::set(const QStringList& elements) {
    FormValue result(FormValueType::Set);
    result.set_ = elements;
    return result;
}

FormValue FormValue::list(std::vector<FormValue> items) {
    FormValue result(FormValueType::List);
    result.list_ = std::move(items);
    return result;
}

FormValue FormValue::collection(std::vector<CollectionItem> items) {
    FormValue result(FormValueType::Collection);
    result.items_ = std::move(items);
    return result;
}

std::optional<FormValue> FormValue::real(FormValueType type, QByteArrayView raw) {
    const int size = realSize(type);
    if (size == 0 || raw.size() != size)
        return std::nullopt;
    FormValue result(type);
    result.bytes_ = raw.toByteArray();
    return result;
}

FormValue FormValue::extended(double value) {
    return *real(FormValueType::Extended, extended::fromDouble(value));
}

FormValue FormValue::single(float value) {
    QByteArray raw(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(std::bit_cast<quint32>(value), raw.data());
    return *real(FormValueType::Single, raw);
}

FormValue FormValue::doubleValue(double value) {
    return *real(FormValueType::Double, doubleBytes(value));
}

FormValue FormValue::date(double value) {
    return *real(FormValueType::Date, doubleBytes(value));
}

FormValue FormValue::currency(qint64 scaled) {
    FormValue result(FormValueType::Currency);
    result.integer_ = scaled;
    return result;
}

bool FormValue::isInteger() const {
    // Zero fits every integer type and no other type, so this is a type test.
    return fits(type_, 0);
}

bool FormValue::isString() const {
    return type_ == FormValueType::String || type_ == FormValueType::LString ||
           type_ == FormValueType::WString || type_ == FormValueType::UTF8String;
}

bool FormValue::isFloat() const {
    return realSize(type_) != 0;
}

double FormValue::toDouble() const {
    switch (type_) {
    case FormValueType::Extended:
        return extended::toDouble(bytes_);
    case FormValueType::Single:
        return std::bit_cast<float>(qFromLittleEndian<quint32>(bytes_.constData()));
    case FormValueType::Double:
    case FormValueType::Date:
        return std::bit_cast<double>(qFromLittleEndian<quint64>(bytes_.constData()));
    case FormValueType::Currency:
        // Currency stores the value times 10000, so 15000 gives 1.5.
        return static_cast<double>(integer_) / 10000.0;
    default:
        // Other types return integer_, which only the integer factories and currency set; for all
        // else it stays 0.
        return static_cast<double>(integer_);
    }
}

bool FormValue::operator==(const FormValue& other) const {
    // Every member is compared, so an LString and a String with the same text differ. Floats
    // compare by their bytes, so two NaNs with equal bits are equal while 0.0 and -0.0 differ.
    return type_ == other.type_ && integer_ == other.integer_ && text_ == other.text_ &&
           bytes_ == other.bytes_ && set_ == other.set_ && list_ == other.list_ &&
           items_ == other.items_;
}

bool FormProperty::operator==(const FormProperty& other) const {
    return name == other.name && value == other.value;
}

bool CollectionItem::operator==(const CollectionItem& other) const {
    return index == other.index && properties == other.properties;
}

const FormProperty* findProperty(const std::vector<FormProperty>& properties, QStringView name) {
    // Returns the first match. The pointer points into `properties` and is valid only while that
    // vector is not changed.
    for (const FormProperty& property : properties)
        if (property.name.compare(name, Qt::CaseInsensitive) == 0)
            return &property;
    return nullptr;
}

} // namespace qor
