/*
 * Turns a FormObject tree into indented text, two spaces per nesting level. Printer::object writes
 * an object's header line, then its properties, then its children recursively, and closes with
 * "end", appending everything to the one `out` buffer. Printer::value renders a FormValue and
 * recurses into lists and collections, and the static helpers render hex bytes, strings and real
 * numbers. When the plain form of a value would give another type on inference, or cannot hold its
 * stored bytes, the value gets a tag from tagOf or is printed as tagged hex bytes. quoteFormString
 * quotes names and strings by switching between quoted runs and #codes.
 */
#include "form/form_text_printer.h"

#include "codec/ansi_text.h"
#include "form/extended_float.h"
#include "form/form_names.h"

#include <charconv>
#include <cmath>

namespace qor {

namespace {

// Two spaces per level, so indent 3 gives six spaces.
QString spaces(int indent) {
    return QString(indent * 2, u' ');
}

// `dots` allows dotted names, which class and property names may use but object names and set
// elements may not. A name that is no identifier, or that is a keyword, is quoted so that it
// cannot be read as the keyword.
QString nameText(const QString& name, bool dots) {
    if (form::isIdentifier(name, dots) && !form::isKeyword(name))
        return name;
    return quoteFormString(name);
}

// std::to_chars without a format gives the shortest text that converts back to the same value, for
// example "0.1" and not "0.1000000000000000055". The 64-byte buffer is larger than any float or
// double needs.
template <typename T>
QString shortest(T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// A double as the parser reads an extended number: with a '.' or an exponent.
QString extendedText(double value) {
    // Shortest text alone would print 2.0 as "2", which reads as an integer. The ".0" turns it
    // into "2.0", while "1e+20" already has an exponent and stays as it is.
    QString text = shortest(value);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

// Each tag ends in a space so that it can be put directly before the value text. Types that are
// never tagged get "".
const char* tagOf(FormValueType type) {
    switch (type) {
    case FormValueType::Int8:
        return "!int8 ";
    case FormValueType::Int16:
        return "!int16 ";
    case FormValueType::Int32:
        return "!int32 ";
    case FormValueType::Int64:
        return "!int64 ";
    case FormValueType::String:
        return "!str ";
    case FormValueType::LString:
        return "!lstr ";
    case FormValueType::UTF8String:
        return "!utf8 ";
    case FormValueType::WString:
        return "!wstr ";
    case FormValueType::Extended:
        return "!ext ";
    case FormValueType::Single:
        return "!single ";
    case FormValueType::Double:
        return "!double ";
    case FormValueType::Date:
        return "!date ";
    default:
        return "";
    }
}

// Holds the caller's print options and collects the text in `out`; printForm makes one Printer for
// each call.
class Printer {
public:
    explicit Printer(const FormPrintOptions& options) : options_(options) {}

    QString out;

    // `indent` is the level of the object's own header line. Its properties are written one level
    // deeper, its children start one level deeper, and its "end" goes back to its own level.
    void object(const FormObject& object, int indent) {
        const quint8 prefix = object.prefix.value_or(0);
        const bool inherited = prefix & FormObject::Inherited;
        const bool isInline = prefix & FormObject::Inline;
        out += spaces(indent);
        out += inherited && isInline ? QStringLiteral("inherited inline ")
               : isInline            ? QStringLiteral("inline ")
               : inherited           ? QStringLiteral("inherited ")
                                     : QStringLiteral("object ");
        // The flags the parser derives from the words and the position.
        const quint8 derived = (prefix & (FormObject::Inherited | FormObject::Inline)) |
                               (object.childPos ? FormObject::ChildPos : 0);
        // "!flags N" is written only when the words and the child position would not rebuild the
        // stored prefix. For example, a prefix that is present but zero matches `derived` in
        // value, yet has_value() differs from derived != 0, so it prints "!flags 0".
        // Inherited|ChildPos with a child position prints nothing extra.
        if (object.prefix.value_or(0) != derived || object.prefix.has_value() != (derived != 0))
            out += QStringLiteral("!flags %1 ").arg(prefix);
        if (!object.name.isEmpty())
            out += nameText(object.name, false) + QStringLiteral(": ");
        out += nameText(object.className, true);
        if (object.childPos)
            out += QStringLiteral(" [") + value(*object.childPos, indent) + u']';
        out += u'\n';
        for (const FormProperty& property : object.properties) {
            std::optional<FormFileReference> file;
            // Only Binary values are offered to binaryFile, and only when it is set. When it
            // returns a file, that file's name replaces the hex bytes, and "!bin" marks that the
            // bytes must be kept exactly.
            if (property.value.type() == FormValueType::Binary && options_.binaryFile)
                file = options_.binaryFile(object, property);
            const QString reference =
                file ? (file->exact ? QStringLiteral("!bin @") : QStringLiteral("@")) +
                           quoteFormString(file->name)
                     : QString();
            out += spaces(indent + 1) + nameText(property.name, true) + QStringLiteral(" = ") +
                   (file ? reference : value(property.value, indent + 1)) + u'\n';
        }
        // Children come after every property, so in the text an object's properties always come
        // before its nested objects.
        for (const FormObject& child : object.children)
            this->object(child, indent + 1);
        out += spaces(indent) + QStringLiteral("end\n");
    }

private:
    static QString bytesText(const QByteArray& bytes, int indent) {
        const QByteArray hex = bytes.toHex().toUpper();
        // Up to 32 hex digits (16 bytes) stay inline. Longer data is split into lines of 64 digits
        // (32 bytes) one level deeper, so 40 bytes give one line of 64 digits and one of 16. Empty
        // bytes print as "{}".
        if (hex.size() <= 32) // short data stays on its line
            return u'{' + QString::fromLatin1(hex) + u'}';
        QString text = QStringLiteral("{");
        for (qsizetype i = 0; i < hex.size(); i += 64)
            text += u'\n' + spaces(indent + 1) + QString::fromLatin1(hex.mid(i, 64));
        return text + u'}';
    }

    // A string in plain form, tagged when the parser would infer another type.
    static QString stringText(const FormValue& value) {
        // Inference here means that FormValue::text, given the decoded text, picks the same type.
        // For example, a WString holding "a" would be inferred as String, so it prints as "!wstr
        // 'a'", and an LString of ten ASCII characters prints as "!lstr '...'".
        const bool inferred = FormValue::text(value.toString()).type() == value.type();
        return (inferred ? QString() : QLatin1StringView(tagOf(value.type()))) +
               quoteFormString(value.toString());
    }

    static QString realText(const FormValue& value, int indent) {
        const double number = value.toDouble();
        const QString tag = QLatin1StringView(tagOf(value.type()));
        // A NaN or infinity has no number text, so the stored bytes are printed with the type's
        // tag.
        if (!std::isfinite(number))
            return tag + bytesText(value.bytes(), indent);
        switch (value.type()) {
        case FormValueType::Extended:
            if (!extended::isExactDouble(value.bytes()))
                return tag + bytesText(value.bytes(), indent);
            return extendedText(number);
        case FormValueType::Single:
            // The suffix marks the type instead of a tag, so 1.5f prints as "1.5s" and a Date of
            // 45000 prints as "45000d".
            return shortest(static_cast<float>(number)) + u's';
        case FormValueType::Date:
            return shortest(number) + u'd';
        default:
            // Only Double reaches this case, giving "!double 2.0"; the untagged decimal form
            // belongs to Extended.
            return tag + extendedText(number);
        }
    }

    QString value(const FormValue& value, int indent) {
        switch (value.type()) {
        case FormValueType::Null:
            return QStringLiteral("Null");
        case FormValueType::Nil:
            return QStringLiteral("nil");
        case FormValueType::False:
            return QStringLiteral("False");
        case FormValueType::True:
            return QStringLiteral("True");
        case FormValueType::Int8:
        case FormValueType::Int16:
        case FormValueType::Int32:
        case FormValueType::Int64: {
            // FormValue::integer picks the smallest type that holds the number. An Int8 holding 5
            // prints as "5", while an Int32 holding 5 prints as "!int32 5".
            const bool inferred = FormValue::integer(value.toInteger()).type() == value.type();
            return (inferred ? QString() : QLatin1StringView(tagOf(value.type()))) +
                   QString::number(value.toInteger());
        }
        case FormValueType::Currency:
            // The scaled integer is printed as stored, so 1.5 in Currency, stored as 15000, prints
            // as "15000c".
            return QString::number(value.toInteger()) + u'c';
        case FormValueType::Extended:
        case FormValueType::Single:
        case FormValueType::Double:
        case FormValueType::Date:
            return realText(value, indent);
        case FormValueType::String:
        case FormValueType::LString: {
            bool lossless = false;
            // The text form holds only the decoded text, so the ANSI bytes must come back from
            // re-encoding, and without any lost character. Otherwise the bytes themselves are
            // printed.
            if (toAnsi(value.toString(), &lossless) != value.bytes() || !lossless)
                return QLatin1StringView(tagOf(value.type())) + bytesText(value.bytes(), indent);
            return stringText(value);
        }
        case FormValueType::UTF8String:
            // Bytes that are not valid UTF-8 decode to text that encodes to other bytes, so they
            // are printed as tagged hex bytes.
            if (value.toString().toUtf8() != value.bytes())
                return QLatin1StringView(tagOf(value.type())) + bytesText(value.bytes(), indent);
            return stringText(value);
        case FormValueType::WString:
            return stringText(value);
        // A name that reads as a value keyword or is no identifier would be taken for something
        // else if printed bare, so it is quoted after "!ident".
        case FormValueType::Ident:
            if (form::isIdentifier(value.toString(), true) &&
                !form::isValueKeyword(value.toString()))
                return value.toString();
            return QStringLiteral("!ident ") + quoteFormString(value.toString());
        case FormValueType::Binary:
            return bytesText(value.bytes(), indent);
        case FormValueType::Set: {
            QStringList elements;
            for (const QString& element : value.setElements())
                elements.append(nameText(element, false));
            return u'[' + elements.join(QStringLiteral(", ")) + u']';
        }
        case FormValueType::List: {
            // Empty lists print as "()"; otherwise each item is on its own line one level deeper,
            // and the closing parenthesis follows the last item.
            if (value.listItems().empty())
                return QStringLiteral("()");
            QString text = QStringLiteral("(");
            for (const FormValue& item : value.listItems())
                text += u'\n' + spaces(indent + 1) + this->value(item, indent + 1);
            return text + u')';
        }
        case FormValueType::Collection: {
            if (value.collectionItems().empty())
                return QStringLiteral("<>");
            QString text = QStringLiteral("<");
            for (const CollectionItem& item : value.collectionItems()) {
                text += u'\n' + spaces(indent + 1) + QStringLiteral("item");
                // An item's index is printed only when the stream had one, in brackets after
                // "item".
                if (item.index)
                    text += QStringLiteral(" [") + this->value(*item.index, indent + 1) + u']';
                for (const FormProperty& property : item.properties)
                    text += u'\n' + spaces(indent + 2) + nameText(property.name, true) +
                            QStringLiteral(" = ") + this->value(property.value, indent + 2);
                text += u'\n' + spaces(indent + 1) + QStringLiteral("end");
            }
            return text + u'>';
        }
        }
        // Reached only for a type byte outside the enum's values, which prints as nothing.
        return QString();
    }

    // A reference to the caller's options, so a Printer must not outlive them.
    const FormPrintOptions& options_;
};

} // namespace

QString printForm(const FormObject& root, const FormPrintOptions& options) {
    Printer printer(options);
    printer.object(root, 0);
    return printer.out;
}

namespace {

// Characters written as they are inside quotes: printable ASCII, and beyond ASCII letters,
// digits, punctuation and symbols (Chinese text stays readable), with marks only after such a
// character. Controls, blanks beyond ASCII, format characters, unassigned and private-use
// code points and lone surrogates are written as #codes, so nothing invisible hides in a text.
bool writtenAsIs(char32_t code, bool afterLiteral) {
    // Within ASCII only 0x20 to 0x7E are written as characters; tab, newline and DEL become
    // #codes.
    if (code < 0x80)
        return code >= 0x20 && code < 0x7F;
    switch (QChar::category(code)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        // `afterLiteral` is the quoting state, so a combining mark is written as a character only
        // directly after a character written as-is. A mark at the start, or after a #code, becomes
        // a #code.
        return afterLiteral;
    default:
        return false;
    }
}

} // namespace

QString quoteFormString(QStringView text) {
    QString out;
    bool quoted = false;
    // The loop keeps `quoted` as the current state. For example, "a\nb" gives 'a'#10'b', with a
    // quote opened or closed each time the state changes.
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        // A surrogate pair is one character; a lone surrogate is a code of its own.
        const bool pair =
            c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        const qsizetype units = pair ? 2 : 1;
        // A surrogate counts as literal only as part of a whole pair whose code point is written
        // as-is. A pair that is not written as-is is printed as two #codes, one for each UTF-16
        // unit, because only one unit is consumed at a time.
        const bool literal = (!c.isSurrogate() || pair) && writtenAsIs(code, quoted);
        if (literal != quoted) {
            out += u'\'';
            quoted = literal;
        }
        // Codes are decimal UTF-16 units, and a quote character inside a quoted run is doubled.
        if (!literal)
            out += u'#' + QString::number(c.unicode());
        else if (c == u'\'')
            out += QStringLiteral("''");
        else
            out += text.sliced(i, units);
        i += literal ? units : 1;
    }
    if (quoted)
        out += u'\'';
    // Empty input produces no characters at all, so it is printed as an empty quoted string.
    return out.isEmpty() ? QStringLiteral("''") : out;
}

} // namespace qor
