/*
 * Paints the remember-password check box itself: an optional skin colour behind it, then a rounded
 * box. When checked the box is filled and ticked; otherwise it is framed, and the frame brightens
 * under the mouse. The caption is drawn to the right, and the whole widget takes clicks.
 */
#include "controls/tu_memory_pw_check_box.h"

#include "skin/skin_values.h"

#include <QPainter>
#include <QPainterPath>

namespace qor {

namespace {

constexpr int kBoxSize = 14;
constexpr QColor kAccent(0x3C, 0x8C, 0xE7);

} // namespace

TuMemoryPwCheckBox::TuMemoryPwCheckBox(QWidget* parent) : QCheckBox(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    resize(97, 17);
}

bool TuMemoryPwCheckBox::setSkinProperty(const QString& name, const FormValue& value) {
    if (name == u"Caption") {
        setText(value.toString());
        return true;
    }
    if (name == u"checked") {
        setChecked(value.toBool());
        return true;
    }
    if (name == u"Color") {
        // When colorValue gives no colour, nothing is painted behind the box.
        color_ = skin::colorValue(value);
        update();
        return true;
    }
    return false;
}

void TuMemoryPwCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (color_)
        painter.fillRect(rect(), *color_);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 13-pixel box starts on half pixels so its outline falls on pixel centres; at a height of
    // 17 its top is at 2.
    const QRectF box(1.5, (height() - kBoxSize) / 2.0 + 0.5, kBoxSize - 1, kBoxSize - 1);
    const QColor text = palette().color(QPalette::WindowText);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? kAccent : QColor(0x9A, 0x9A, 0x9A));
        painter.drawRoundedRect(box, 3, 3);
        QPainterPath tick;
        tick.moveTo(box.left() + 3, box.center().y());
        tick.lineTo(box.left() + 5.8, box.bottom() - 3.2);
        tick.lineTo(box.right() - 2.5, box.top() + 3.5);
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        QColor frame = text;
        // The frame takes the text colour, more opaque under the mouse (230 against 150).
        frame.setAlpha(underMouse() ? 230 : 150);
        painter.setPen(QPen(frame, 1.2));
        painter.setBrush(QColor(255, 255, 255, 25));
        painter.drawRoundedRect(box, 3, 3);
    }
    painter.setPen(isEnabled() ? text : QColor(0x9A, 0x9A, 0x9A));
    painter.setFont(font());
    // The caption starts 20 pixels in: the box's 14 plus a 6-pixel gap.
    painter.drawText(rect().adjusted(kBoxSize + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     this->text());
}

bool TuMemoryPwCheckBox::hitButton(const QPoint& pos) const {
    // Caption and box alike take clicks, not the box alone.
    return rect().contains(pos);
}

} // namespace qor
