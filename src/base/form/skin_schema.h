// The launcher control classes a skin may name, with the properties each publishes, as data:
// reading a skin keeps only the objects of registered classes and the properties their class
// publishes, with values of the kind the property takes.
#pragma once

#include "form/form_value.h"

#include <optional>
#include <span>

namespace qor::skin {

enum class PropertyKind : quint8 {
    Integer,
    Boolean,
    Text,           // any string type
    Enum,           // an identifier
    IntegerOrIdent, // colours, cursors, character sets: a number or a named constant
    Set,
    Binary,
    Picture, // binary data in one of the picture forms (picture_data.h)
    Event,   // a handler name or nil; the window side wires its own handlers
    List,
    Object,     // a nested object: only its properties ("Font.Name") carry values
    Collection, // items with the properties of `type`
    Any,        // inside an open type
};

struct TypeInfo;

struct PropertyInfo {
    const char* name;
    PropertyKind kind;
    const TypeInfo* type = nullptr; // the nested object's or the collection item's type
};

using PropertyGroup = std::span<const PropertyInfo>;

struct TypeInfo {
    const char* name;
    std::span<const PropertyGroup> groups;
    bool open = false; // properties unknown here are taken as they are
};

struct ClassInfo {
    const char* name;
    bool registered; // can be created by name from a skin
    TypeInfo type;
};

// Every class of the launcher that publishes properties, registered or not.
std::span<const ClassInfo> classes();
// A registered class by name (without regard to ASCII case); nothing for any other name.
const ClassInfo* findRegisteredClass(QStringView name);
// The class whose properties the skin's root object (the main window) takes.
const ClassInfo& rootClass();

struct ResolvedProperty {
    PropertyKind kind;
    const TypeInfo* type; // for Collection: the items' type
    QString name;         // the path spelled as the class publishes it
};

// The published property a dotted path names; nothing when there is none, or when the path
// stops at a nested object.
std::optional<ResolvedProperty> resolveProperty(const TypeInfo& type, QStringView path);
bool acceptsValue(PropertyKind kind, const FormValue& value);

// A picture property ("Picture.Data" of an image button...) of a skin object: of the main
// window's class for the root, of its registered class otherwise.
bool isPictureProperty(QStringView className, bool isRoot, QStringView path);

} // namespace qor::skin
