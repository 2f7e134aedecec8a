/*
 * Parses a binary form stream into a FormObject tree by recursive descent: after the signature
 * comes an object with its properties, each with its value, then its child objects, and each of
 * these runs ends with a zero byte. All reads go through bounds-checked helpers that advance pos_,
 * and the first failure is recorded with its offset and the path of object and property names in
 * where_. Nesting depth and the total count of objects, properties and values are capped. An
 * object that got its class and name stays in the tree even when a later read fails, so a partial
 * tree comes back alongside the error.
 */
#include "form/form_reader.h"

#include "form/form_names.h"

#include <QtEndian>

namespace qor {

namespace {

class Reader {
public:
    explicit Reader(QByteArrayView data) : data_(data) {}

    // The root is read at depth 0; hasRoot tells whether it got as far as its class and name.
    FormReadResult run() {
        FormReadResult result;
        if (!data_.startsWith(QByteArrayView(form::kSignature, form::kSignatureSize))) {
            fail(0, QStringLiteral("not a form stream: no \"TPF0\" signature"));
        } else {
            pos_ = form::kSignatureSize;
            object(result.root, 0, result.hasRoot);
        }
        result.error = error_;
        // -1 marks a stream read without error.
        result.errorOffset = error_.isEmpty() ? -1 : errorOffset_;
        return result;
    }

private:
    bool fail(qint64 at, const QString& message) {
        // Only the first failure is recorded; later calls from callers unwinding after it change
        // nothing but still return false.
        if (error_.isEmpty()) {
            errorOffset_ = at;
            // Example: a bad value in property Font.Name of object Form1 reads "offset 42
            // (Form1.Font.Name): ...".
            error_ =
                where_.isEmpty()
                    ? QStringLiteral("offset %1: %2").arg(at).arg(message)
                    : QStringLiteral("offset %1 (%2): %3").arg(at).arg(where_.join(u'.'), message);
        }
        return false;
    }

    qsizetype left() const { return data_.size() - pos_; }

    bool need(qint64 at, qint64 size, const char* what) {
        // Checked against the bytes left, so a size taken from the stream never moves pos_ past
        // the end.
        if (size <= left())
            return true;
        return fail(at, QStringLiteral("%1 of %2 bytes runs past the end (%3 left)")
                            .arg(QLatin1StringView(what))
                            .arg(size)
                            .arg(left()));
    }

    bool countNode() {
        // The 262144th node still passes; the next one fails.
        if (++nodes_ <= form::kMaxNodes)
            return true;
        return fail(
            pos_,
            QStringLiteral("more than %1 objects, properties and values").arg(form::kMaxNodes));
    }

    bool peek(quint8& byte, const char* what) {
        if (!need(pos_, 1, what))
            return false;
        // Looks at the next byte without consuming it; the list loops use this to spot the zero
        // terminator.
        byte = static_cast<quint8>(data_[pos_]);
        return true;
    }

    bool take(qint64 size, QByteArray& out, const char* what) {
        if (!need(pos_, size, what))
            return false;
        // toByteArray copies the bytes, so the result does not depend on the caller's buffer.
        out = data_.sliced(pos_, size).toByteArray();
        pos_ += size;
        return true;
    }

    template <typename T>
    bool little(T& value, const char* what) {
        if (!need(pos_, sizeof(T), what))
            return false;
        value = qFromLittleEndian<T>(data_.data() + pos_);
        pos_ += sizeof(T);
        return true;
    }

    bool shortString(QByteArray& out, const char* what) {
        quint8 size = 0;
        // A one-byte length, so at most 255 bytes.
        return little(size, what) && take(size, out, what);
    }

    // Names are UTF-8; bytes that are not are damage (no name of a real stream has them).
    bool name(QString& out, const char* what) {
        const qint64 at = pos_;
        QByteArray raw;
        if (!shortString(raw, what))
            return false;
        out = QString::fromUtf8(raw);
        // A round trip through UTF-8 catches invalid bytes, which fromUtf8 would silently replace.
        if (out.toUtf8() != raw)
            return fail(at, QStringLiteral("%1 is not UTF-8").arg(QLatin1StringView(what)));
        return true;
    }

    // A 4-byte length of `unit`-byte elements that must fit the bytes left.
    bool length(qint32& count, int unit, const char* what) {
        const qint64 at = pos_;
        if (!little(count, what))
            return false;
        if (count < 0)
            return fail(at, QStringLiteral("%1 has a negative length %2")
                                .arg(QLatin1StringView(what))
                                .arg(count));
        // The product is taken in 64 bits, so a count near the 32-bit maximum times 2 cannot wrap
        // before the check.
        return need(at, qint64(count) * unit, what);
    }

    bool nested(int depth) {
        // Depths 0 to 99 pass; depth 100 fails.
        if (depth < form::kMaxNesting)
            return true;
        return fail(pos_, QStringLiteral("nested deeper than %1 levels").arg(form::kMaxNesting));
    }

    bool value(FormValue& out, int depth) {
        const qint64 at = pos_;
        quint8 code = 0;
        // Each value counts as one node, including each item of a list or collection.
        if (!little(code, "value type") || !countNode())
            return false;
        // Codes above the last known type are refused before the cast to FormValueType.
        if (code > kLastFormValueType)
            return fail(at, QStringLiteral("unknown value type %1").arg(code));
        const auto type = static_cast<FormValueType>(code);
        switch (type) {
        case FormValueType::Null:
            out = FormValue::null();
            return true;
        case FormValueType::Nil:
            out = FormValue::nil();
            return true;
        case FormValueType::False:
        case FormValueType::True:
            out = FormValue::boolean(type == FormValueType::True);
            return true;
        case FormValueType::Int8: {
            qint8 v = 0;
            // The comma expression stores the value only after the read succeeded; the integer
            // keeps the width its type code gave.
            return little(v, "integer") && (out = *FormValue::integer(type, v), true);
        }
        case FormValueType::Int16: {
            qint16 v = 0;
            return little(v, "integer") && (out = *FormValue::integer(type, v), true);
        }
        case FormValueType::Int32: {
            qint32 v = 0;
            return little(v, "integer") && (out = *FormValue::integer(type, v), true);
        }
        case FormValueType::Int64: {
            qint64 v = 0;
            return little(v, "integer") && (out = *FormValue::integer(type, v), true);
        }
        case FormValueType::Currency: {
            qint64 v = 0;
            return little(v, "currency") && (out = FormValue::currency(v), true);
        }
        case FormValueType::Extended:
        case FormValueType::Single:
        case FormValueType::Double:
        case FormValueType::Date: {
            // Extended takes 10 bytes, Single 4, Double and Date 8.
            const int size = type == FormValueType::Extended ? 10
                             : type == FormValueType::Single ? 4
                                                             : 8;
            QByteArray raw;
            return take(size, raw, "floating-point number") &&
                   (out = *FormValue::real(type, raw), true);
        }
        case FormValueType::String: {
            QByteArray raw;
            // A one-byte length followed by the text's bytes.
            return shortString(raw, "string") && (out = *FormValue::ansi(type, raw), true);
        }
        case FormValueType::LString:
        case FormValueType::UTF8String:
        case FormValueType::Binary: {
            qint32 size = 0;
            QByteArray raw;
            // A 4-byte length checked against the bytes left, then the data; LString is taken as
            // ANSI, UTF8String as UTF-8, Binary as plain bytes.
            if (!length(size, 1, "string or binary data") || !take(size, raw, "data"))
                return false;
            out = type == FormValueType::LString      ? *FormValue::ansi(type, raw)
                  : type == FormValueType::UTF8String ? FormValue::utf8(raw)
                                                      : FormValue::binary(raw);
            return true;
        }
        case FormValueType::WString: {
            qint32 count = 0;
            if (!length(count, 2, "wide string"))
                return false;
            // length already checked that 2 × count bytes remain, so the loop reads straight from
            // data_.
            QString text(count, Qt::Uninitialized);
            for (qint32 i = 0; i < count; ++i)
                text[i] = QChar(qFromLittleEndian<quint16>(data_.data() + pos_ + 2 * i));
            pos_ += 2 * qint64(count);
            out = FormValue::wide(text);
            return true;
        }
        case FormValueType::Ident: {
            QString ident;
            return name(ident, "identifier") && (out = FormValue::ident(ident), true);
        }
        case FormValueType::Set: {
            QStringList elements;
            for (;;) {
                QString element;
                if (!name(element, "set element"))
                    return false;
                // An empty name ends the set; name has already consumed its zero length byte.
                if (element.isEmpty())
                    break;
                elements.append(element);
            }
            out = FormValue::set(elements);
            return true;
        }
        case FormValueType::List: {
            if (!nested(depth))
                return false;
            std::vector<FormValue> items;
            // Reads items until the zero byte; the loop also stops when peek fails at the end of
            // the data.
            for (quint8 next = 0; peek(next, "list item") && next != 0;) {
                FormValue item;
                if (!value(item, depth + 1))
                    return false;
                items.push_back(std::move(item));
            }
            // A loop that stopped with an error means a bad item or a missing terminator, not the
            // end of the list.
            if (!error_.isEmpty())
                return false;
            // Skips the zero byte that ends the list.
            ++pos_;
            out = FormValue::list(std::move(items));
            return true;
        }
        case FormValueType::Collection:
            return collection(out, depth);
        }
        return false;
    }

    bool collection(FormValue& out, int depth) {
        if (!nested(depth))
            return false;
        std::vector<CollectionItem> items;
        for (quint8 next = 0; peek(next, "collection item") && next != 0;) {
            CollectionItem item;
            const qint64 at = pos_;
            // An item may start with an integer value, its index; after it the next byte must be
            // the List code that opens the item's properties.
            if (next == quint8(FormValueType::Int8) || next == quint8(FormValueType::Int16) ||
                next == quint8(FormValueType::Int32)) {
                FormValue index;
                if (!value(index, depth + 1))
                    return false;
                item.index = std::move(index);
            }
            quint8 start = 0;
            if (!little(start, "collection item"))
                return false;
            if (start != quint8(FormValueType::List))
                return fail(at, QStringLiteral("a collection item starts with value type %1, "
                                               "not a list")
                                    .arg(start));
            // Items appear as item0, item1 and so on in the error path.
            where_.append(QStringLiteral("item%1").arg(items.size()));
            // An item's properties sit one level deeper than the collection itself.
            if (!nested(depth + 1) || !properties(item.properties, depth + 1))
                return false;
            where_.removeLast();
            items.push_back(std::move(item));
        }
        if (!error_.isEmpty())
            return false;
        ++pos_;
        out = FormValue::collection(std::move(items));
        return true;
    }

    bool properties(std::vector<FormProperty>& out, int depth) {
        // The peek sees the name's length byte, so a zero there ends the properties and a property
        // with an empty name cannot be read.
        for (quint8 next = 0; peek(next, "property name") && next != 0;) {
            FormProperty property;
            // The property counts as a node apart from its value.
            if (!countNode() || !name(property.name, "property name"))
                return false;
            where_.append(property.name);
            if (!value(property.value, depth))
                return false;
            where_.removeLast();
            out.push_back(std::move(property));
        }
        if (!error_.isEmpty())
            return false;
        ++pos_;
        return true;
    }

    // `started` says whether the object got far enough (class and name) to be kept.
    bool object(FormObject& out, int depth, bool& started) {
        if (!nested(depth) || !countNode())
            return false;
        quint8 first = 0;
        if (!peek(first, "object"))
            return false;
        // A first byte with the high four bits set is a prefix carrying flags in its low four
        // bits; any other byte is the length of the class name.
        if ((first & 0xF0) == 0xF0) {
            ++pos_;
            out.prefix = first & 0x0F;
            // With ChildPos an integer value follows the prefix; any other value type is refused.
            if (*out.prefix & FormObject::ChildPos) {
                const qint64 at = pos_;
                FormValue position;
                if (!value(position, depth))
                    return false;
                if (position.type() != FormValueType::Int8 &&
                    position.type() != FormValueType::Int16 &&
                    position.type() != FormValueType::Int32)
                    return fail(at, QStringLiteral("the child position is not an integer"));
                out.childPos = std::move(position);
            }
        }
        const qint64 at = pos_;
        if (!name(out.className, "class name") || !name(out.name, "object name"))
            return false;
        // An empty object name is allowed; an empty class name is not.
        if (out.className.isEmpty())
            return fail(at, QStringLiteral("an object without a class name"));
        // From here on the parent keeps this object, even if its properties or children fail.
        started = true;
        // A nameless object appears in the error path by its class name.
        where_.append(out.name.isEmpty() ? out.className : out.name);
        if (!properties(out.properties, depth))
            return false;
        // Children follow the properties until a zero byte; each child is stored before its
        // failure is passed on, so a partly read child stays in the tree.
        for (quint8 next = 0; peek(next, "child object") && next != 0;) {
            FormObject child;
            bool childStarted = false;
            const bool read = object(child, depth + 1, childStarted);
            if (childStarted)
                out.children.push_back(std::move(child));
            if (!read)
                return false;
        }
        if (!error_.isEmpty())
            return false;
        // Consumes the zero byte that ends the children.
        ++pos_;
        where_.removeLast();
        return true;
    }

    QByteArrayView data_;
    qint64 pos_ = 0;
    qsizetype nodes_ = 0;
    QStringList where_;
    QString error_;
    qint64 errorOffset_ = -1;
};

} // namespace

FormReadResult readForm(QByteArrayView stream) {
    // Each call uses a new Reader, so no error, position or node count carries over between
    // streams.
    return Reader(stream).run();
}

} // namespace qor
