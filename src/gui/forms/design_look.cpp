#include "forms/design_look.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qor {

// The size is set first so that the centring below uses the final rect. Without a primary screen
// the form keeps its position.
void applyDesignLook(QWidget& form, QSize clientSize) {
    form.resize(clientSize);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    form.setFont(tahoma);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
}

} // namespace qor
