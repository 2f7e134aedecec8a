/*
 * Keeps the main form aligned with this window and stacked above it: the show, move, restore and
 * activation handlers each pull the main form onto it. A one-second timer shows the window again
 * whenever the client poll returns true. On a 32-bit display, UpdateForm turns the window
 * frameless and translucent and composes the main form's tagged pictures into one image. It then
 * masks the window to that image's opaque pixels, and paintEvent copies the image onto the window.
 */
#include "forms/splash_form.h"

#include "controls/form_window.h"
#include "controls/tu_image.h"
#include "forms/design_look.h"
#include "forms/main_form.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace qor {

TSplashForm_Login_Qorvan::TSplashForm_Login_Qorvan(const QString& title)
    : Timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("SplashForm_Login_Qorvan"));
    setWindowTitle(title);
    applyDesignLook(*this, QSize(714, 344));
    // Each time the application becomes active, the main form and settings dialog are brought
    // forward again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    applicationActivated();
            });
    Timer_->setInterval(1000);
    connect(Timer_, &QTimer::timeout, this, &TSplashForm_Login_Qorvan::TimerTimer);
    Timer_->start();
}

void TSplashForm_Login_Qorvan::AlginMainForm() {
    // Nothing happens until the skin is loaded. The move is made only when the positions differ,
    // and raise keeps the main form above the splash.
    if (!mainForm_ || !mainForm_->SkinLoaded)
        return;
    if (mainForm_->pos() != pos())
        mainForm_->move(pos());
    mainForm_->raise();
}

void TSplashForm_Login_Qorvan::becomeLayered() {
    const bool wasVisible = isVisible();
    // Changing window flags hides a widget in Qt, which is why a window that was visible is shown
    // again.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    layered_ = true;
    if (wasVisible)
        show();
}

void TSplashForm_Login_Qorvan::UpdateForm() {
    if (!mainForm_ || !mainForm_->displayIs32Bits())
        return;
    if (!layered_)
        becomeLayered();
    // expandedTo keeps the image at least 1×1, so a window of zero size still gets a valid image
    // to paint on.
    composed_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    composed_.fill(Qt::transparent);
    {
        QPainter painter(&composed_);
        for (QWidget* child : mainForm_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const auto* image = qobject_cast<const TuImage*>(child);
            // The loop skips children that are not TuImage, that lack tag 9999, or that have no
            // picture.
            if (!image || image->Tag() != 9999 || !image->Picture())
                continue;
            // At the control's place, in the picture's own size.
            painter.drawImage(image->pos(), image->currentImage());
        }
    }
    // Where no picture covers the window it is see-through, to the eye and to the mouse.
    if (!windowShapesSupported()) {
        update();
        return;
    }
    const QRegion shape = opaqueRegion(composed_);
    // An empty region passed to setMask removes the mask, which would make the whole window solid,
    // so one pixel is kept instead.
    setMask(shape.isEmpty() ? QRegion(0, 0, 1, 1) : shape);
    update();
}

void TSplashForm_Login_Qorvan::paintEvent(QPaintEvent*) {
    if (!layered_)
        return;
    QPainter painter(this);
    // Source mode copies the alpha as it is, instead of blending it over what was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, composed_);
}

void TSplashForm_Login_Qorvan::bringToFront() {
    showNormal();
    raise();
    AlginMainForm();
    if (mainForm_ && mainForm_->isVisible()) {
        mainForm_->showNormal();
        mainForm_->raise();
        mainForm_->activateWindow();
    }
}

void TSplashForm_Login_Qorvan::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The main form is shown together with the splash and then aligned on it.
    if (mainForm_)
        mainForm_->show();
    AlginMainForm();
}

void TSplashForm_Login_Qorvan::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    AlginMainForm();
}

void TSplashForm_Login_Qorvan::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // Moving the window reaches moveEvent, which brings the main form along.
    dragWindow(this, this, event);
}

void TSplashForm_Login_Qorvan::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Coming back from the task bar brings the main window back too.
    if (event->type() == QEvent::WindowStateChange && !isMinimized() && mainForm_ &&
        mainForm_->isMinimized()) {
        mainForm_->showNormal();
        AlginMainForm();
    }
}

void TSplashForm_Login_Qorvan::applicationActivated() {
    AlginMainForm();
    if (mainForm_ && mainForm_->isVisible())
        mainForm_->raise();
    if (settingsDialog_ && settingsDialog_->isVisible())
        settingsDialog_->raise();
}

void TSplashForm_Login_Qorvan::TimerTimer() {
    // Without a poll, the timer never shows the window.
    if (clientPoll_ && clientPoll_())
        show();
}

} // namespace qor
