/*
 * Paints the SMS-code button as a rounded gradient face with white caption text; the face colours
 * follow the button's state. On a left mouse-down, OnMouseDown runs before the usual button
 * handling.
 */
#include "controls/tu_phone_btn.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace qor {

TuPhoneBtn::TuPhoneBtn(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    QPalette palette = this->palette();
    // The caption is white on every face; when disabled, its alpha is lowered to 170 at paint
    // time.
    palette.setColor(QPalette::ButtonText, Qt::white);
    setPalette(palette);
    resize(75, 25);
}

bool TuPhoneBtn::setSkinProperty(const QString& name, const FormValue& value) {
    if (name != u"Caption")
        return false;
    setText(value.toString());
    return true;
}

void TuPhoneBtn::mousePressEvent(QMouseEvent* event) {
    QPointer<TuPhoneBtn> self(this);
    // Only a left press on an enabled button raises OnMouseDown.
    if (OnMouseDown && event->button() == Qt::LeftButton && isEnabled())
        callReported(this, OnMouseDown);
    // The handler may have deleted the button, so the base handling, which sets the pressed state,
    // runs only if the button still exists.
    if (self)
        QAbstractButton::mousePressEvent(event);
}

void TuPhoneBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    // Disabled wins over pressed, and pressed over hovered.
    if (!isEnabled()) {
        fill.setColorAt(0, QColor(0x6B, 0x71, 0x7C));
        fill.setColorAt(1, QColor(0x54, 0x59, 0x63));
    } else if (isDown()) {
        fill.setColorAt(0, QColor(0x2A, 0x40, 0x6E));
        fill.setColorAt(1, QColor(0x22, 0x35, 0x5C));
    } else if (underMouse()) {
        fill.setColorAt(0, QColor(0x4D, 0x6F, 0xB0));
        fill.setColorAt(1, QColor(0x37, 0x54, 0x8A));
    } else {
        fill.setColorAt(0, QColor(0x3C, 0x5A, 0x94));
        fill.setColorAt(1, QColor(0x2A, 0x40, 0x6E));
    }
    painter.setPen(QPen(QColor(255, 255, 255, 50), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(face, 4, 4);
    painter.setFont(font());
    QColor text = palette().color(QPalette::ButtonText);
    if (!isEnabled())
        text.setAlpha(170);
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, this->text());
}

} // namespace qor
