// The launcher control classes a skin can name, created by name.
#pragma once

#include <QStringList>

class QWidget;

namespace qor {

// A new control of the registered class `className` (compared without regard to ASCII case,
// as the skin reader does) on `parent`; none for any other name.
QWidget* createControl(QStringView className, QWidget* parent);
// The registered class names, in registration order.
QStringList registeredControlClasses();

} // namespace qor
