// Builds the widgets of a skin: the root object's properties on the form, one launcher control
// per child object (an object nested in another goes onto that control), each with its
// properties, in stream order.
#pragma once

#include "form/form_object.h"

#include <QList>

class QWidget;

namespace qor {

class TuForm;

// Far above any real skin; a hostile skin cannot make the window build without bound.
inline constexpr int kMaxSkinControls = 2000;

struct BuiltSkin {
    // The controls in component order (the order the stream names them, parents first).
    QList<QWidget*> components;
    // What could not be built or set, one line each (for the log).
    QStringList skipped;
};

// The root's properties go onto `form`, whatever class the root names; children of classes
// that are not registered are skipped with their own children.
BuiltSkin buildSkin(TuForm& form, const FormObject& root, int maxControls = kMaxSkinControls);

} // namespace qor
