/*
 * Draws a toggle switch with a caption beside it: a rounded track whose thumb sits left when off
 * and right when on. Its size comes from the switch measures and the wider of the two captions,
 * set once at construction. Skin properties change state, captions, measures and colours but only
 * trigger a repaint. TuSwitch and TuPcSwitch are two preset switches that differ in initial state,
 * captions and font.
 */
#include "controls/tu_switch.h"

#include "common/texts.h"
#include "skin/skin_values.h"

#include <QPainter>

namespace qor {

namespace {

constexpr int kCaptionGap = 6;

int boundedSize(const FormValue& value, int fallback) {
    // Integer values are clamped to 1..1000, e.g. 5000 becomes 1000; any other value keeps the
    // current measure.
    return value.isInteger() ? static_cast<int>(std::clamp<qint64>(value.toInteger(), 1, 1000))
                             : fallback;
}

} // namespace

TuToggleSwitch::TuToggleSwitch(QWidget* parent, bool on, const QString& captionOff,
                               const QString& captionOn, const QString& fontFamily)
    : QAbstractButton(parent), captionOn_(captionOn), captionOff_(captionOff) {
    setCheckable(true);
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    QFont font = this->font();
    if (!fontFamily.isEmpty())
        font.setFamilies({fontFamily});
    font.setPixelSize(16); // 12 pt
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    // Sized after the font and captions are set, since sizeHint measures both.
    resize(sizeHint());
    // As a checkable button it toggles its checked state before clicked is emitted, so OnClick
    // sees the new state.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick)
            callReported(this, OnClick);
    });
}

bool TuToggleSwitch::setSkinProperty(const QString& name, const FormValue& value) {
    if (name == u"State") {
        // Any state other than tssOn, in any letter case, turns the switch off.
        setChecked(skin::identValue(value).compare(u"tssOn", Qt::CaseInsensitive) == 0);
    } else if (name == u"StateCaptions.CaptionOn") {
        captionOn_ = value.toString();
    } else if (name == u"StateCaptions.CaptionOff") {
        captionOff_ = value.toString();
    } else if (name == u"SwitchHeight") {
        switchHeight_ = boundedSize(value, switchHeight_);
    } else if (name == u"SwitchWidth") {
        switchWidth_ = boundedSize(value, switchWidth_);
    } else if (name == u"ThumbWidth") {
        thumbWidth_ = boundedSize(value, thumbWidth_);
    } else if (name == u"ThumbColor" || name == u"FrameColor" || name == u"Color") {
        QColor& target = name == u"ThumbColor"   ? thumbColor_
                         : name == u"FrameColor" ? frameColor_
                                                 : color_;
        // When colorValue gives none, the old colour stays.
        if (const std::optional<QColor> color = skin::colorValue(value))
            target = *color;
    } else {
        return false;
    }
    // Measures change the drawing only; the widget keeps the size it already has.
    update();
    return true;
}

QSize TuToggleSwitch::sizeHint() const {
    const QFontMetrics metrics(font());
    const int text =
        std::max(metrics.horizontalAdvance(captionOn_), metrics.horizontalAdvance(captionOff_));
    // Room for the wider caption keeps the width the same in both states, with 2 pixels spare on
    // each axis.
    return QSize(switchWidth_ + kCaptionGap + text + 2,
                 std::max(switchHeight_, metrics.height()) + 2);
}

bool TuToggleSwitch::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void TuToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF track(0.5, (height() - switchHeight_) / 2.0 + 0.5, switchWidth_ - 1,
                       switchHeight_ - 1);
    const qreal radius = track.height() / 2;
    // Off: the switch's colour with the thumb on the left; on: filled with the frame colour,
    // the thumb on the right in the switch's colour.
    painter.setPen(QPen(frameColor_, 1));
    painter.setBrush(isOn() ? frameColor_ : color_);
    painter.drawRoundedRect(track, radius, radius);
    const qreal inset = 3;
    const qreal thumbHeight = track.height() - 2 * inset;
    // The thumb is at least as wide as it is high, so it stays round, and no wider than the track
    // allows inside its insets.
    const qreal thumbWidth = std::clamp<qreal>(thumbWidth_, thumbHeight, track.width() - 2 * inset);
    const QRectF thumb(isOn() ? track.right() - inset - thumbWidth : track.left() + inset,
                       track.top() + inset, thumbWidth, thumbHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isOn() ? color_ : thumbColor_);
    painter.drawRoundedRect(thumb, thumbHeight / 2, thumbHeight / 2);

    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    // The caption starts after the switch plus a 6-pixel gap.
    painter.drawText(
        QRect(switchWidth_ + kCaptionGap, 0, width() - switchWidth_ - kCaptionGap, height()),
        Qt::AlignLeft | Qt::AlignVCenter, caption());
}

// Starts on, with the window-mode captions and the default font family.
TuSwitch::TuSwitch(QWidget* parent)
    : TuToggleSwitch(parent, true, texts::kWindowModeOff.toString(),
                     texts::kWindowModeOn.toString(), QString()) {}

// Starts off, with the client-kind captions and a fixed font family.
TuPcSwitch::TuPcSwitch(QWidget* parent)
    : TuToggleSwitch(parent, false, texts::kClientKindOff.toString(),
                     texts::kClientKindOn.toString(), QStringLiteral("宋体")) {}

} // namespace qor
