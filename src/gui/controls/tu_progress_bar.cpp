/*
 * Holds a range and a position kept inside it, and paints a rounded track with a gradient fill
 * whose width is the position's share of the range. The skin sets the track colour, transparency
 * and a style that picks the normal, paused or error colours.
 */
#include "controls/tu_progress_bar.h"

#include "skin/skin_values.h"

#include <QLinearGradient>
#include <QPainter>

namespace qor {

TuProgressBar::TuProgressBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(150, 17);
}

void TuProgressBar::SetMin(qint64 value) {
    min_ = value;
    // Raising Min above Max pulls Max up with it, then the position is clamped again: with min 0,
    // max 100 and position 50, SetMin(200) leaves all three at 200.
    max_ = std::max(max_, min_);
    SetPosition(position_);
}

void TuProgressBar::SetMax(qint64 value) {
    max_ = value;
    min_ = std::min(min_, max_);
    SetPosition(position_);
}

void TuProgressBar::SetPosition(qint64 value) {
    // std::clamp needs min_ not above max_, which SetMin and SetMax keep.
    position_ = std::clamp(value, min_, max_);
    update();
}

bool TuProgressBar::setSkinProperty(const QString& name, const FormValue& value) {
    if (name == u"BackgroundColor") {
        if (const std::optional<QColor> color = skin::colorValue(value))
            background_ = *color;
        update();
        return true;
    }
    if (name == u"Transparent") {
        transparent_ = value.toBool();
        update();
        return true;
    }
    if (name == u"Style") {
        const QString style = skin::identValue(value);
        // Error is tested before Pause, so a style naming both shows the error colours.
        look_ = style.contains(u"Error", Qt::CaseInsensitive)   ? Look::Error
                : style.contains(u"Pause", Qt::CaseInsensitive) ? Look::Paused
                                                                : Look::Normal;
        update();
        return true;
    }
    // The colour set belongs to the bar's own drawing.
    return name.startsWith(u"Colors.");
}

void TuProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // At the default 17-pixel height the radius is 6, not half of 16.
    const qreal radius = std::min<qreal>(track.height() / 2, 6);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.setBrush(transparent_ ? QColor(Qt::transparent) : background_);
    painter.drawRoundedRect(track, radius, radius);
    // An empty range, or a position at Min, draws the track alone.
    if (max_ <= min_ || position_ <= min_)
        return;
    const double share = double(position_ - min_) / double(max_ - min_);
    QRectF fill = track.adjusted(1, 1, -1, -1);
    // The fill is never narrower than it is high, so a small share still shows a round cap: in a
    // 150x17 bar, 5% of 147 is about 7, widened to 14.
    fill.setWidth(std::max(fill.height(), fill.width() * share));
    QLinearGradient gradient(fill.topLeft(), fill.bottomLeft());
    switch (look_) {
    case Look::Normal:
        gradient.setColorAt(0, QColor(0xFF, 0xC8, 0x5A));
        gradient.setColorAt(1, QColor(0xE8, 0x8A, 0x12));
        break;
    case Look::Paused:
        gradient.setColorAt(0, QColor(0xFF, 0xE8, 0x6A));
        gradient.setColorAt(1, QColor(0xD8, 0xB4, 0x10));
        break;
    case Look::Error:
        gradient.setColorAt(0, QColor(0xF2, 0x6B, 0x6B));
        gradient.setColorAt(1, QColor(0xC6, 0x28, 0x28));
        break;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(fill, radius - 1, radius - 1);
}

} // namespace qor
