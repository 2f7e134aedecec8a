#include "forms/window_preview.h"

#include "forms/main_form.h"
#include "forms/splash_form.h"

#include <QPainter>

namespace qor {

QImage composeLauncherWindow(TSplashForm_Login_Qorvan& splash, TMainForm& main) {
    QImage picture(main.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QPoint splashAt = splash.pos() - main.pos();
    if (splash.isLayered())
        painter.drawImage(splashAt, splash.composedImage());
    else
        painter.drawPixmap(splashAt, splash.grab());
    // Straight into the picture: a grab would paint into a pixmap of its own first.
    main.render(&painter);
    painter.end();
    return picture;
}

} // namespace qor
