/*
 * Serializes a FormObject tree into the binary stream: the signature, then the root object's
 * record, with child records nested inside it. Writer appends to its `out` buffer through a fixed
 * order of steps: the optional prefix byte and child position, the class and object names,
 * properties ended by a zero byte, child objects, and a zero byte that ends the object. Each value
 * starts with its type code byte. Any violation of the stream's rules throws a WriteError, which
 * writeForm turns into a failed result, so partial output is never returned.
 */
#include "form/form_writer.h"

#include "form/form_names.h"

#include <QtEndian>

namespace qor {

namespace {

struct WriteError {
    QString message;
};

class Writer {
public:
    QByteArray out;

    // `depth` counts the nesting of objects, lists and collections. Children get depth + 1, so the
    // limit applies to the whole tree.
    void object(const FormObject& object, int depth) {
        nested(depth);
        const QByteArray className = object.className.toUtf8();
        if (className.isEmpty())
            throw WriteError{QStringLiteral("an object without a class name")};
        if (object.prefix) {
            // The prefix shares one byte with the 0xF0 marker, so only the low four bits are free.
            // For example, flags 0x05 are written as 0xF5.
            if (*object.prefix > 0x0F)
                throw WriteError{
                    QStringLiteral("%1: prefix flags past four bits").arg(object.name)};
            byte(0xF0 | *object.prefix);
            const bool hasPosition = *object.prefix & FormObject::ChildPos;
            if (hasPosition != object.childPos.has_value())
                throw WriteError{
                    QStringLiteral("%1: a child position goes with the ChildPos flag, and only "
                                   "with it")
                        .arg(object.name)};
            if (object.childPos) {
                const FormValueType type = object.childPos->type();
                if (type != FormValueType::Int8 && type != FormValueType::Int16 &&
                    type != FormValueType::Int32)
                    throw WriteError{QStringLiteral("%1: the child position is not an integer")
                                         .arg(object.name)};
                value(*object.childPos, depth);
            }
        } else if (object.childPos) {
            throw WriteError{
                QStringLiteral("%1: a child position without prefix flags").arg(object.name)};
        } else if (quint8(className.size()) >= 0xF0) {
            throw WriteError{QStringLiteral("%1: a class name of 240 bytes or more needs prefix "
                                            "flags before it")
                                 .arg(object.name)};
        }
        shortString(className, "class name");
        shortString(object.name.toUtf8(), "object name");
        properties(object.properties, depth);
        for (const FormObject& child : object.children)
            this->object(child, depth + 1);
        byte(0);
    }

private:
    void nested(int depth) {
        // Checked before anything at this level is written, so trees nested too deeply fail
        // instead of producing output that is too deep.
        if (depth >= form::kMaxNesting)
            throw WriteError{QStringLiteral("nested deeper than %1 levels").arg(form::kMaxNesting)};
    }

    void byte(int value) { out.append(static_cast<char>(value)); }

    template <typename T>
    void little(T value) {
        char bytes[sizeof(T)];
        qToLittleEndian<T>(value, bytes);
        out.append(bytes, sizeof(T));
    }

    // A one-byte length, so at most 255 bytes. The message shows at most the first 40 bytes of the
    // text.
    void shortString(const QByteArray& bytes, const char* what) {
        if (bytes.size() > 255)
            throw WriteError{QStringLiteral("%1 \"%2\" is longer than 255 bytes")
                                 .arg(QLatin1StringView(what), QString::fromUtf8(bytes.left(40)))};
        byte(static_cast<int>(bytes.size()));
        out.append(bytes);
    }

    // A four-byte signed little-endian length, so at most qint32's maximum.
    void longBytes(const QByteArray& bytes, qsizetype count) {
        if (count > std::numeric_limits<qint32>::max())
            throw WriteError{QStringLiteral("data longer than 2 GiB")};
        little<qint32>(static_cast<qint32>(count));
        out.append(bytes);
    }

    void properties(const std::vector<FormProperty>& properties, int depth) {
        for (const FormProperty& property : properties) {
            const QByteArray name = property.name.toUtf8();
            if (name.isEmpty())
                throw WriteError{QStringLiteral("a property without a name")};
            shortString(name, "property name");
            value(property.value, depth);
        }
        // A zero byte ends the list, which is why an empty name, whose length byte would be 0, is
        // refused above.
        byte(0);
    }

    void value(const FormValue& value, int depth) {
        const FormValueType type = value.type();
        // Every value starts with its type code. The cases below write only the payload, or
        // nothing for Null, Nil, False and True.
        byte(static_cast<int>(type));
        switch (type) {
        case FormValueType::Null:
        case FormValueType::Nil:
        case FormValueType::False:
        case FormValueType::True:
            return;
        case FormValueType::Int8:
            // The integer factories keep values within their type's range, so these casts lose
            // nothing for values built through them.
            return little<qint8>(static_cast<qint8>(value.toInteger()));
        case FormValueType::Int16:
            return little<qint16>(static_cast<qint16>(value.toInteger()));
        case FormValueType::Int32:
            return little<qint32>(static_cast<qint32>(value.toInteger()));
        case FormValueType::Int64:
        case FormValueType::Currency:
            return little<qint64>(value.toInteger());
        case FormValueType::Extended:
        case FormValueType::Single:
        case FormValueType::Double:
        case FormValueType::Date:
            // Floats are written as their stored little-endian bytes, whose length real() has
            // already checked.
            out.append(value.bytes());
            return;
        case FormValueType::String:
            return shortString(value.bytes(), "string");
        case FormValueType::LString:
        case FormValueType::UTF8String:
        case FormValueType::Binary:
            return longBytes(value.bytes(), value.bytes().size());
        case FormValueType::WString: {
            const QString& text = value.toString();
            // The length counts UTF-16 units, two bytes each, so the limit keeps the byte size
            // within qint32.
            if (text.size() > std::numeric_limits<qint32>::max() / 2)
                throw WriteError{QStringLiteral("a wide string longer than 1 Gi characters")};
            little<qint32>(static_cast<qint32>(text.size()));
            for (QChar c : text)
                little<quint16>(c.unicode());
            return;
        }
        case FormValueType::Ident:
            return shortString(value.toString().toUtf8(), "identifier");
        case FormValueType::Set:
            for (const QString& element : value.setElements()) {
                // An empty element would write a zero length byte, which ends the set.
                if (element.isEmpty())
                    throw WriteError{QStringLiteral("an empty set element")};
                shortString(element.toUtf8(), "set element");
            }
            byte(0);
            return;
        case FormValueType::List:
            nested(depth);
            for (const FormValue& item : value.listItems()) {
                // Null's type code is 0, the same as the byte that ends a list, so a Null item
                // would end the list early.
                if (item.type() == FormValueType::Null)
                    throw WriteError{QStringLiteral("Null inside a list")};
                this->value(item, depth + 1);
            }
            byte(0);
            return;
        case FormValueType::Collection:
            nested(depth);
            // Each item is an optional integer index, then a List code byte that opens the item,
            // then its properties with their own closing zero. The final zero ends the collection.
            for (const CollectionItem& item : value.collectionItems()) {
                if (item.index) {
                    const FormValueType indexType = item.index->type();
                    if (indexType != FormValueType::Int8 && indexType != FormValueType::Int16 &&
                        indexType != FormValueType::Int32)
                        throw WriteError{QStringLiteral("a collection index is not an integer")};
                    this->value(*item.index, depth + 1);
                }
                nested(depth + 1);
                byte(static_cast<int>(FormValueType::List));
                properties(item.properties, depth + 1);
            }
            byte(0);
            return;
        }
    }
};

} // namespace

Result<QByteArray> writeForm(const FormObject& root) {
    Writer writer;
    // The signature is written before the root object so that the output starts with it.
    writer.out = QByteArray(form::kSignature, form::kSignatureSize);
    try {
        writer.object(root, 0);
    } catch (const WriteError& failure) {
        return fail(failure.message);
    }
    return std::move(writer.out);
}

} // namespace qor
