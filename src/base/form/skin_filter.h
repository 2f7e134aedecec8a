// Applies the skin schema to a tree read from a skin, the way the launcher's reader treats a
// component it cannot create or a property it cannot set: skipped, not fatal.
#pragma once

#include "form/form_object.h"

namespace qor {

// Removes objects of unregistered classes (with their children), properties their class does
// not publish and values of the wrong kind; names are respelled as the classes publish them.
// The root takes the properties of the main window's class whatever class it names. Returns one
// line per removal.
QStringList applySkinSchema(FormObject& root);

} // namespace qor
