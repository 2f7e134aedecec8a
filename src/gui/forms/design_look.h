// The look a form has before its skin or content changes it.
#pragma once

#include <QSize>

class QWidget;

namespace qor {

// Client size, Tahoma 8 pt, centred on the primary screen.
void applyDesignLook(QWidget& form, QSize clientSize);

} // namespace qor
