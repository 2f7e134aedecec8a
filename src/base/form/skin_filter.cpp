/*
 * Prunes a form tree in place against the skin schema and collects one line per removal. The
 * root's properties are checked against the class from rootClass. Then filterChildren walks the
 * children depth first: a child of a registered class has its class name respelled, its properties
 * filtered and its own children filtered before it is kept. An unregistered child is dropped
 * whole, so its descendants are neither visited nor reported. Each kept list replaces the old one
 * in its original order.
 */
#include "form/skin_filter.h"

#include "form/skin_schema.h"

namespace qor {

namespace {

void filterProperties(std::vector<FormProperty>& properties, const skin::TypeInfo& type,
                      const QString& where, QStringList& skipped) {
    std::vector<FormProperty> kept;
    for (FormProperty& property : properties) {
        const std::optional<skin::ResolvedProperty> resolved =
            skin::resolveProperty(type, property.name);
        if (!resolved) {
            skipped.append(QStringLiteral("%1: %2 does not publish %3")
                               .arg(where, QLatin1StringView(type.name), property.name));
            continue;
        }
        if (!skin::acceptsValue(resolved->kind, property.value)) {
            skipped.append(QStringLiteral("%1: %2 cannot take a value of type %3")
                               .arg(where, resolved->name,
                                    QLatin1StringView(formValueTypeName(property.value.type()))));
            continue;
        }
        // Respelled only once both checks pass, e.g. "font.name" becomes "Font.Name".
        property.name = resolved->name;
        if (resolved->kind == skin::PropertyKind::Collection) {
            // Collection items are checked against the item type, and reports name them by index,
            // e.g. "Form1.EmbeddedFiles[0]".
            int index = 0;
            for (CollectionItem& item : property.value.collectionItems())
                filterProperties(
                    item.properties, *resolved->type,
                    QStringLiteral("%1.%2[%3]").arg(where, resolved->name).arg(index++), skipped);
        }
        kept.push_back(std::move(property));
    }
    properties = std::move(kept);
}

void filterChildren(FormObject& parent, const QString& where, QStringList& skipped) {
    std::vector<FormObject> kept;
    for (FormObject& child : parent.children) {
        // An unnamed child is reported under its class name, e.g. "Form1.TuImage".
        const QString path = where + u'.' + (child.name.isEmpty() ? child.className : child.name);
        const skin::ClassInfo* info = skin::findRegisteredClass(child.className);
        if (!info) {
            skipped.append(
                QStringLiteral("%1: class %2 is not registered").arg(path, child.className));
            continue;
        }
        child.className = QLatin1StringView(info->name);
        filterProperties(child.properties, info->type, path, skipped);
        filterChildren(child, path, skipped);
        kept.push_back(std::move(child));
    }
    parent.children = std::move(kept);
}

} // namespace

QStringList applySkinSchema(FormObject& root) {
    QStringList skipped;
    const QString where = root.name.isEmpty() ? root.className : root.name;
    filterProperties(root.properties, skin::rootClass().type, where, skipped);
    filterChildren(root, where, skipped);
    return skipped;
}

} // namespace qor
