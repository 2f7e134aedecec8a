// The object tree of a form stream: one object per component, with its properties in stream
// order and its child objects. It holds no widgets; the window side walks it.
#pragma once

#include "form/form_value.h"

#include <optional>
#include <vector>

namespace qor {

struct FormObject {
    // The flags of an object's optional prefix byte.
    enum Flag : quint8 { Inherited = 1, ChildPos = 2, Inline = 4 };

    // The low four bits of the prefix byte, when the stream has one.
    std::optional<quint8> prefix;
    // The position among the parent's children (Int8, Int16 or Int32) with the ChildPos flag.
    std::optional<FormValue> childPos;
    QString className;
    QString name;
    std::vector<FormProperty> properties;
    std::vector<FormObject> children;

    bool hasFlag(Flag flag) const { return prefix && (*prefix & flag); }
    // The value of a property (dotted path as the stream names it), compared without regard to
    // ASCII case; nothing when the object has no such property.
    const FormValue* property(QStringView path) const;

    bool operator==(const FormObject& other) const;
};

} // namespace qor
