/*
 * Property lookup by path, and deep equality of object trees that compares prefix, child position,
 * names, properties and children recursively.
 */
#include "form/form_object.h"

namespace qor {

const FormValue* FormObject::property(QStringView path) const {
    const FormProperty* found = findProperty(properties, path);
    return found ? &found->value : nullptr;
}

bool FormObject::operator==(const FormObject& other) const {
    return prefix == other.prefix && childPos == other.childPos && className == other.className &&
           name == other.name && properties == other.properties && children == other.children;
}

} // namespace qor
