#include "controls/form_window.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace qor {

namespace {

// Follows the mouse moves that `control` receives after the press; ends with the release.
class ManualDrag : public QObject {
public:
    ManualDrag(QWidget* window, QWidget* control, QPoint pressGlobal)
        : QObject(control), window_(window), startMouse_(pressGlobal), startWindow_(window->pos()) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove && window_) {
            const auto* move = static_cast<QMouseEvent*>(event);
            window_->move(startWindow_ + move->globalPosition().toPoint() - startMouse_);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QPoint startMouse_;
    QPoint startWindow_;
};

} // namespace

bool windowShapesSupported() {
    const QString name = QGuiApplication::platformName();
    return name != u"offscreen" && name != u"minimal";
}

QRegion opaqueRegion(const QImage& picture) {
    // The mask's set pixels are the ones that do not match: every pixel that is not 0, the one
    // value of a fully transparent premultiplied pixel.
    const QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return QRegion(QBitmap::fromImage(premultiplied.createMaskFromColor(0, Qt::MaskInColor)));
}

void dragWindow(QWidget* window, QWidget* control, const QMouseEvent* press) {
    if (!window || press->button() != Qt::LeftButton)
        return;
    if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove())
        return;
    new ManualDrag(window, control, press->globalPosition().toPoint());
}

} // namespace qor
