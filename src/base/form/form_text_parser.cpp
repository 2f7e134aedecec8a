/*
 * Parses the text form into a FormObject tree by recursive descent over the Lexer's tokens.
 * Parser::form reads one root object. object() reads the header, the properties and the child
 * objects. value() sends each value on to number, tagged, list, set or collection parsing. Lexer
 * and parser both report problems by throwing TextError, which parseFormText turns into a "line,
 * column: message" failure. Objects, lists, collections and collection items count depth against
 * form::kMaxNesting. File references are read through options.readFile, and options.fileValue may
 * transform them for object properties.
 */
#include "form/form_text_parser.h"

#include "codec/ansi_text.h"
#include "form/form_names.h"
#include "form/form_text_lexer.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <charconv>
#include <limits>

namespace qor {

namespace {

using form::Lexer;
using form::TextError;
using form::Token;

// Words match without regard to case, so END and End both close an object.
bool isWord(const Token& token, QStringView word) {
    return token.kind == Token::Identifier && token.text.compare(word, Qt::CaseInsensitive) == 0;
}

bool isPunct(const Token& token, char16_t c) {
    return token.kind == Token::Punct && token.punct == QChar(c);
}

bool startsObject(const Token& token) {
    return isWord(token, u"object") || isWord(token, u"inherited") || isWord(token, u"inline");
}

// Succeeds only when the whole text is consumed. An empty text, 12x, or a minus sign for an
// unsigned type give nullopt.
template <typename T>
std::optional<T> fromChars(QStringView text) {
    const QByteArray latin = text.toLatin1();
    T value{};
    const auto result = std::from_chars(latin.data(), latin.data() + latin.size(), value);
    if (result.ec != std::errc() || result.ptr != latin.data() + latin.size())
        return std::nullopt;
    return value;
}

class Parser {
public:
    Parser(QStringView text, const FormParseOptions& options) : lexer_(text), options_(options) {}

    // The root must begin with object, inherited or inline, and nothing but blanks and comments
    // may follow its end.
    FormObject form() {
        if (!startsObject(lexer_.peek()))
            fail(lexer_.peek(), QStringLiteral("a form starts with \"object\""));
        FormObject root = object(0);
        if (lexer_.peek().kind != Token::End)
            fail(lexer_.peek(), QStringLiteral("text after the root object's end"));
        return root;
    }

private:
    [[noreturn]] static void fail(const Token& at, const QString& message) {
        throw TextError{at.line, at.column, message};
    }

    // Depth 0 is the root. Reaching kMaxNesting fails, which bounds the recursion on deeply nested
    // input.
    void nested(const Token& at, int depth) {
        if (depth >= form::kMaxNesting)
            fail(at, QStringLiteral("nested deeper than %1 levels").arg(form::kMaxNesting));
    }

    void expect(char16_t c) {
        if (!isPunct(lexer_.peek(), c))
            fail(lexer_.peek(), QStringLiteral("'%1' expected").arg(QChar(c)));
        lexer_.take();
    }

    // An identifier, or any name in quotes.
    QString name(const char* what) {
        // A quoted name may be empty. object() and set() check for that themselves.
        const Token token = lexer_.take();
        if (token.kind == Token::String ||
            (token.kind == Token::Identifier && !form::isKeyword(token.text)))
            return token.text;
        fail(token, QStringLiteral("%1 expected").arg(QLatin1StringView(what)));
    }

    // Header forms are object, inline, inherited, or inherited inline; inline inherited is not
    // read as one header.
    FormObject object(int depth) {
        const Token start = lexer_.take();
        nested(start, depth);
        quint8 flags = 0;
        if (isWord(start, u"inherited")) {
            flags |= FormObject::Inherited;
            if (isWord(lexer_.peek(), u"inline")) {
                lexer_.take();
                flags |= FormObject::Inline;
            }
        } else if (isWord(start, u"inline")) {
            flags |= FormObject::Inline;
        }
        // !flags gives the whole prefix, 0 to 15. Its low three bits must equal the flags taken
        // from the words and the index, so only the bit of value 8 adds to them.
        std::optional<quint8> exactFlags;
        if (lexer_.peek().kind == Token::Tag && lexer_.peek().text == u"flags") {
            lexer_.take();
            const Token number = lexer_.take();
            const std::optional<int> value =
                number.kind == Token::Number ? fromChars<int>(number.text) : std::nullopt;
            if (!value || *value < 0 || *value > 15)
                fail(number, QStringLiteral("!flags takes a number from 0 to 15"));
            exactFlags = static_cast<quint8>(*value);
        }

        FormObject object;
        const Token nameToken = lexer_.peek();
        // The first name is taken as the class. When a colon follows, it was the object's name and
        // the class comes next, as in Button1: TButton.
        object.className = name("an object name or class name");
        if (isPunct(lexer_.peek(), u':')) {
            lexer_.take();
            object.name = object.className;
            object.className = name("a class name");
        }
        if (object.className.isEmpty())
            fail(nameToken, QStringLiteral("an object without a class name"));
        if (isPunct(lexer_.peek(), u'[')) {
            lexer_.take();
            object.childPos = integerIndex(depth);
            expect(u']');
            flags |= FormObject::ChildPos;
        }
        // !flags 0 stores a prefix of 0, while a plain object header with no index leaves prefix
        // unset.
        if (exactFlags) {
            if ((*exactFlags & 7) != flags)
                fail(start, QStringLiteral("!flags %1 does not match the object's words and "
                                           "position")
                                .arg(*exactFlags));
            object.prefix = exactFlags;
        } else if (flags != 0) {
            object.prefix = flags;
        }

        // All properties come before child objects. A property after the first child stops both
        // loops, and the end check below fails.
        while (!startsObject(lexer_.peek()) && !isWord(lexer_.peek(), u"end"))
            object.properties.push_back(objectProperty(object, depth));
        while (startsObject(lexer_.peek()))
            object.children.push_back(this->object(depth + 1));
        if (!isWord(lexer_.peek(), u"end"))
            fail(lexer_.peek(), QStringLiteral("\"end\" of %1 expected")
                                    .arg(object.name.isEmpty() ? object.className : object.name));
        lexer_.take();
        return object;
    }

    FormProperty property(int depth) {
        FormProperty property;
        property.name = name("a property name");
        expect(u'=');
        property.value = value(depth);
        return property;
    }

    // A property of an object: a plain file reference may be stored in another form.
    FormProperty objectProperty(const FormObject& object, int depth) {
        FormProperty property;
        property.name = name("a property name");
        expect(u'=');
        // Only a bare @'file' value goes to fileValue. It receives the object read so far (names,
        // index, prefix and earlier properties), whether it is the root, the property name and the
        // file's bytes, and its result is stored as binary. Without fileValue, or for !bin
        // @'file', value() stores the bytes unchanged.
        if (lexer_.peek().kind == Token::FileRef && options_.fileValue) {
            const QByteArray bytes = fileBytes(lexer_.take());
            property.value =
                FormValue::binary(options_.fileValue(object, depth == 0, property.name, bytes));
        } else {
            property.value = value(depth);
        }
        return property;
    }

    // The index is parsed one level deeper. Int64 and all non-integer values are refused, with the
    // error at the index's first token.
    FormValue integerIndex(int depth) {
        const Token at = lexer_.peek();
        FormValue index = value(depth + 1);
        if (index.type() != FormValueType::Int8 && index.type() != FormValueType::Int16 &&
            index.type() != FormValueType::Int32)
            fail(at, QStringLiteral("a 32-bit integer expected"));
        return index;
    }

    // Without readFile every file reference fails. A readFile error message is reported at the
    // reference's position.
    QByteArray fileBytes(const Token& token) {
        if (!options_.readFile)
            fail(token, QStringLiteral("file references need the text's folder"));
        Result<QByteArray> bytes = options_.readFile(token.text);
        if (!bytes)
            fail(token, bytes.error());
        return std::move(*bytes);
    }

    // Bytes written out or taken from a file.
    std::optional<QByteArray> bytesToken() {
        if (lexer_.peek().kind == Token::Bytes)
            return lexer_.take().bytes;
        if (lexer_.peek().kind == Token::FileRef)
            return fileBytes(lexer_.take());
        return std::nullopt;
    }

    // Strings joined with + form one value: 'ab' + 'cd' reads as abcd. A + must be followed by
    // another string.
    QString stringToken() {
        const Token first = lexer_.take();
        if (first.kind != Token::String)
            fail(first, QStringLiteral("a string expected"));
        QString text = first.text;
        while (isPunct(lexer_.peek(), u'+')) {
            lexer_.take();
            const Token next = lexer_.take();
            if (next.kind != Token::String)
                fail(next, QStringLiteral("a string expected after '+'"));
            text += next.text;
        }
        return text;
    }

    // Takes an optional minus, then decimal digits or $ and hex digits. The limit is 2^63-1, or
    // 2^63 when negative: -9223372036854775808 reads while 9223372036854775808 fails. Subtracting
    // from zero in unsigned arithmetic gives the two's complement, so a magnitude of 2^63 becomes
    // the smallest qint64.
    static std::optional<qint64> integerText(QStringView text) {
        const bool negative = text.startsWith(u'-');
        QStringView digits = negative ? text.mid(1) : text;
        std::optional<quint64> magnitude;
        if (digits.startsWith(u'$')) {
            bool ok = false;
            const quint64 value = digits.mid(1).toULongLong(&ok, 16);
            // A bare $ has no hex digits and yields no magnitude.
            if (ok && digits.size() > 1)
                magnitude = value;
        } else {
            magnitude = fromChars<quint64>(digits);
        }
        const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
        if (!magnitude || *magnitude > limit)
            return std::nullopt;
        return negative ? static_cast<qint64>(0 - *magnitude) : static_cast<qint64>(*magnitude);
    }

    // A number token: integer, extended, or with suffix s (single), d (date), c (currency).
    static FormValue number(const Token& token) {
        // Hex text is never treated as suffixed, since c and d are also hex digits. An unsuffixed
        // integer goes to FormValue::integer. 12345c becomes a currency stored as 12345, that is
        // 1.2345. 1.5s becomes a single, 2d a date of 2.0, and 1.5 or 1e3 an extended value.
        const QString& text = token.text;
        const QChar last = text.back().toLower();
        const bool hex = text.contains(u'$');
        const bool suffixed = !hex && (last == u's' || last == u'd' || last == u'c');
        const QStringView body = suffixed ? QStringView(text).chopped(1) : QStringView(text);
        const bool isFloat =
            !hex && (body.contains(u'.') || body.contains(u'e', Qt::CaseInsensitive));
        if (!suffixed && !isFloat) {
            const std::optional<qint64> value = integerText(body);
            if (!value)
                fail(token, QStringLiteral("%1 does not fit 64 bits").arg(text));
            return FormValue::integer(*value);
        }
        if (last == u'c' && suffixed) {
            // A currency allows no fraction or exponent: its stored integer is written directly.
            const std::optional<qint64> value = isFloat ? std::nullopt : integerText(body);
            if (!value)
                fail(token, QStringLiteral("a currency is written as its stored 64-bit integer "
                                           "(value times 10000) followed by c"));
            return FormValue::currency(*value);
        }
        if (last == u's' && suffixed) {
            const std::optional<float> value = fromChars<float>(body);
            if (!value)
                fail(token, QStringLiteral("%1 is no single-precision number").arg(text));
            return FormValue::single(*value);
        }
        const std::optional<double> value = fromChars<double>(body);
        if (!value)
            fail(token, QStringLiteral("%1 is no floating-point number").arg(text));
        return suffixed ? FormValue::date(*value) : FormValue::extended(*value);
    }

    // A !tag forces the stored type. Every tag except the integer tags and !ident also accepts
    // {..} or @'file' bytes, which give the value's bytes instead of its text.
    FormValue tagged(const Token& tag, int depth) {
        static const std::pair<const char16_t*, FormValueType> kTags[] = {
            {u"int8", FormValueType::Int8},       {u"int16", FormValueType::Int16},
            {u"int32", FormValueType::Int32},     {u"int64", FormValueType::Int64},
            {u"str", FormValueType::String},      {u"lstr", FormValueType::LString},
            {u"utf8", FormValueType::UTF8String}, {u"wstr", FormValueType::WString},
            {u"ident", FormValueType::Ident},     {u"ext", FormValueType::Extended},
            {u"single", FormValueType::Single},   {u"double", FormValueType::Double},
            {u"date", FormValueType::Date},       {u"bin", FormValueType::Binary},
        };
        std::optional<FormValueType> type;
        // Tags match case-sensitively, unlike words: !Int8 is an unknown tag.
        for (const auto& [word, candidate] : kTags)
            if (tag.text == QStringView(word))
                type = candidate;
        if (!type)
            fail(tag, QStringLiteral("unknown type tag !%1").arg(tag.text));
        const Token at = lexer_.peek();
        // Bytes are read for every tag first. Types that take none refuse them just below.
        const std::optional<QByteArray> raw = bytesToken();
        // !bin: the bytes exactly as written or as the file holds them, never converted.
        if (*type == FormValueType::Binary) {
            if (!raw)
                fail(at, QStringLiteral("!bin takes binary data or a file"));
            return FormValue::binary(*raw);
        }
        const bool takesBytes = *type != FormValueType::Ident && *type != FormValueType::Int8 &&
                                *type != FormValueType::Int16 && *type != FormValueType::Int32 &&
                                *type != FormValueType::Int64;
        if (raw && !takesBytes)
            fail(at, QStringLiteral("!%1 takes no binary data").arg(tag.text));

        switch (*type) {
        case FormValueType::Int8:
        case FormValueType::Int16:
        case FormValueType::Int32:
        case FormValueType::Int64: {
            // FormValue::integer gives no value for a number it cannot hold in the tagged type,
            // and that case is reported as out of range.
            const Token token = lexer_.take();
            const std::optional<qint64> value =
                token.kind == Token::Number ? integerText(token.text) : std::nullopt;
            const std::optional<FormValue> result =
                value ? FormValue::integer(*type, *value) : std::nullopt;
            if (!result)
                fail(token,
                     QStringLiteral("an integer in the range of !%1 expected").arg(tag.text));
            return *result;
        }
        case FormValueType::String:
        case FormValueType::LString: {
            QByteArray bytes;
            if (raw) {
                bytes = *raw;
            } else {
                // Text is converted with toAnsi and refused if any character would be lost; raw
                // bytes skip that check. FormValue::ansi may still refuse the bytes, which is
                // reported as the 255-byte limit of !str.
                bool lossless = false;
                bytes = toAnsi(stringToken(), &lossless);
                if (!lossless)
                    fail(at, QStringLiteral("the string has characters outside the ANSI code "
                                            "page"));
            }
            const std::optional<FormValue> result = FormValue::ansi(*type, bytes);
            if (!result)
                fail(at, QStringLiteral("a !str string holds at most 255 bytes"));
            return *result;
        }
        case FormValueType::UTF8String: {
            if (raw)
                return FormValue::utf8(*raw);
            const QString text = stringToken();
            // A lone surrogate, as from #$D800, does not survive encoding to UTF-8 and decoding
            // again, so this round trip detects it.
            if (QString::fromUtf8(text.toUtf8()) != text)
                fail(at, QStringLiteral("the string has a lone surrogate, which UTF-8 cannot "
                                        "hold"));
            return FormValue::utf8(text.toUtf8());
        }
        case FormValueType::WString: {
            if (!raw)
                return FormValue::wide(stringToken());
            // Raw bytes are read as little-endian UTF-16 units, two bytes to a unit.
            if (raw->size() % 2)
                fail(at, QStringLiteral("UTF-16 bytes come in pairs"));
            QString text(raw->size() / 2, Qt::Uninitialized);
            for (qsizetype i = 0; i < text.size(); ++i)
                text[i] = QChar(qFromLittleEndian<quint16>(raw->constData() + 2 * i));
            return FormValue::wide(text);
        }
        case FormValueType::Ident: {
            // !ident accepts an identifier as written, including words such as True, or one or
            // more strings joined with +.
            const Token token = lexer_.peek();
            if (token.kind == Token::Identifier)
                return FormValue::ident(lexer_.take().text);
            if (token.kind != Token::String)
                fail(at, QStringLiteral("!ident takes a name"));
            return FormValue::ident(stringToken());
        }
        default: { // the floating-point types
            // Raw bytes must have the size that FormValue::real expects for the tagged type.
            if (raw) {
                std::optional<FormValue> result = FormValue::real(*type, *raw);
                if (!result)
                    fail(at, QStringLiteral("wrong number of bytes for !%1").arg(tag.text));
                return *result;
            }
            const Token token = lexer_.take();
            if (token.kind != Token::Number)
                fail(token, QStringLiteral("a number expected after !%1").arg(tag.text));
            // A plain number is required: suffixed or hex text such as 1.5s or $10 fails
            // from_chars.
            const std::optional<double> value = fromChars<double>(token.text);
            if (!value)
                fail(token, QStringLiteral("%1 is no plain number").arg(token.text));
            // A single is parsed straight to float rather than narrowed from the double, which
            // would round twice.
            if (*type == FormValueType::Single) {
                const std::optional<float> single = fromChars<float>(token.text);
                if (!single)
                    fail(token, QStringLiteral("%1 is no single-precision number").arg(token.text));
                return FormValue::single(*single);
            }
            return *type == FormValueType::Extended ? FormValue::extended(*value)
                   : *type == FormValueType::Date   ? FormValue::date(*value)
                                                    : FormValue::doubleValue(*value);
        }
        }
        Q_UNREACHABLE();
    }

    FormValue value(int depth) {
        // next refers to the lexer's current token, so it is read only before anything is taken.
        const Token& next = lexer_.peek();
        switch (next.kind) {
        case Token::Identifier: {
            const Token token = lexer_.take();
            // True, False, nil and Null match in any case. Every other identifier becomes an ident
            // value.
            if (isWord(token, u"True") || isWord(token, u"False"))
                return FormValue::boolean(isWord(token, u"True"));
            if (isWord(token, u"nil"))
                return FormValue::nil();
            if (isWord(token, u"Null"))
                return FormValue::null();
            return FormValue::ident(token.text);
        }
        case Token::String:
            return FormValue::text(stringToken());
        case Token::Number:
            return number(lexer_.take());
        case Token::Bytes:
        case Token::FileRef:
            return FormValue::binary(*bytesToken());
        case Token::Tag:
            return tagged(lexer_.take(), depth);
        case Token::Punct:
            if (next.punct == u'(')
                return list(depth);
            if (next.punct == u'[')
                return set();
            if (next.punct == u'<')
                return collection(depth);
            break;
        case Token::End:
            break;
        }
        fail(next, QStringLiteral("a value expected"));
    }

    FormValue list(int depth) {
        nested(lexer_.take(), depth);
        std::vector<FormValue> items;
        while (!isPunct(lexer_.peek(), u')')) {
            const Token at = lexer_.peek();
            FormValue item = value(depth + 1);
            // nil may stand in a list but Null may not.
            if (item.type() == FormValueType::Null)
                fail(at, QStringLiteral("Null cannot stand inside a list"));
            items.push_back(std::move(item));
        }
        lexer_.take();
        return FormValue::list(std::move(items));
    }

    // Elements are names separated by commas, with no trailing comma. [a, b] reads two elements,
    // while [a,] fails because ']' stands where a name is expected. Sets take no depth because
    // their elements are names.
    FormValue set() {
        lexer_.take();
        QStringList elements;
        while (!isPunct(lexer_.peek(), u']')) {
            if (!elements.isEmpty())
                expect(u',');
            const Token at = lexer_.peek();
            elements.append(name("a set element"));
            if (elements.back().isEmpty())
                fail(at, QStringLiteral("an empty set element"));
        }
        lexer_.take();
        return FormValue::set(elements);
    }

    // Each item reads item [index] properties end. Items and their property values count one level
    // deeper than the collection.
    FormValue collection(int depth) {
        nested(lexer_.take(), depth);
        std::vector<CollectionItem> items;
        while (!isPunct(lexer_.peek(), u'>')) {
            const Token start = lexer_.take();
            if (!isWord(start, u"item"))
                fail(start, QStringLiteral("\"item\" or '>' expected"));
            nested(start, depth + 1);
            CollectionItem item;
            if (isPunct(lexer_.peek(), u'[')) {
                lexer_.take();
                item.index = integerIndex(depth);
                expect(u']');
            }
            while (!isWord(lexer_.peek(), u"end"))
                item.properties.push_back(property(depth + 1));
            lexer_.take();
            items.push_back(std::move(item));
        }
        lexer_.take();
        return FormValue::collection(std::move(items));
    }

    Lexer lexer_;
    const FormParseOptions& options_;
};

} // namespace

// The Lexer's constructor already scans the first token, so it stays inside the try to have its
// errors reported as well.
Result<FormObject> parseFormText(QStringView text, const FormParseOptions& options) {
    try {
        Parser parser(text, options);
        return parser.form();
    } catch (const TextError& error) {
        return fail(QStringLiteral("line %1, column %2: %3")
                        .arg(error.line)
                        .arg(error.column)
                        .arg(error.message));
    }
}

// Absolute paths are refused, and relative ones are joined to base with QDir::filePath. Each file
// is read whole into memory.
std::function<Result<QByteArray>(const QString&)> filesBeside(const QDir& base) {
    return [base](const QString& path) -> Result<QByteArray> {
        if (QFileInfo(path).isAbsolute() || QDir::isAbsolutePath(path))
            return fail(QStringLiteral("'%1': file references are relative to the text's folder")
                            .arg(path));
        QFile file(base.filePath(path));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read '%1': %2").arg(path, file.errorString()));
        return file.readAll();
    };
}

} // namespace qor
