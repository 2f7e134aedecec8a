/*
 * Paints the skin's edits over a transparent QLineEdit. It draws a rounded frame and face first,
 * then the line edit's own text, then a help text while the edit is empty, unfocused and has one.
 * SetCenter keeps the typed text lined up with the help text and is run again on resize, font and
 * parent changes. The password edit gets a proxy style whose only change is the echo character.
 */
#include "controls/tu_edit.h"

#include "common/texts.h"
#include "skin/skin_values.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>

namespace qor {

namespace {

constexpr QColor kFrameColor(0x7F, 0x9D, 0xB9);
constexpr QColor kFocusFrameColor(0x3C, 0x8C, 0xE7);
// The edit's frame: its text and help text keep this far from the edge.
constexpr int kBorder = 2;

// The password character is "*" whatever the style would choose.
class StarPasswordStyle : public QProxyStyle {
public:
    // A fresh instance of the application's current style is wrapped, so everything but the
    // password character looks the same.
    StarPasswordStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TuEdit::TuEdit(QWidget* parent) : QLineEdit(parent), helpColor_(skin::bgrColor(0xC0C0C0)) {
    helpFont_.setFamilies({QStringLiteral("宋体")});
    helpFont_.setPixelSize(12); // 9 pt
    setFrame(false);
    QPalette palette = this->palette();
    // A transparent base keeps QLineEdit's own painting from covering the face that paintEvent
    // draws.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::black);
    setPalette(palette);
    resize(121, 21);
    SetCenter();
}

void TuEdit::SetHelpText(const QString& text) {
    // The default takes the text only while it is empty, so an empty first call leaves the default
    // to the next call.
    if (FHelpTextDef.isEmpty())
        FHelpTextDef = text;
    FHelpText = text;
    if (this->text().isEmpty() && text.isEmpty())
        clear();
    update();
}

bool TuEdit::showsHelpText() const {
    return !hasFocus() && text().isEmpty() && !FHelpText.isEmpty();
}

void TuEdit::SetCenter() {
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The typed text starts where the help text does.
    setTextMargins(kBorder + 3, 0, kBorder + 3, 0);
}

bool TuEdit::setSkinProperty(const QString& name, const FormValue& value) {
    if (name == u"HelpText") {
        SetHelpText(value.toString());
        return true;
    }
    if (name == u"Text") {
        setText(value.toString());
        return true;
    }
    if (name.startsWith(u"HelpTextFont.")) {
        skin::FontSpec spec{helpFont_, helpColor_};
        // The part of the name after "HelpTextFont." (13 characters) goes to the font spec, so
        // "HelpTextFont.Size" passes "Size".
        const bool taken = spec.apply(QStringView(name).sliced(13), value);
        helpFont_ = spec.font;
        helpColor_ = spec.color;
        update();
        return taken;
    }
    return false;
}

void TuEdit::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(hasFocus() ? kFocusFrameColor : kFrameColor, 1));
        painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    QLineEdit::paintEvent(event);
    if (!showsHelpText())
        return;
    QPainter painter(this);
    painter.setFont(helpFont_);
    painter.setPen(helpColor_);
    const int textHeight = QFontMetrics(helpFont_).height();
    // The help text is centred and then raised 2 pixels: a height of 21 and a text height of 13
    // give y = (21 − 13) / 2 − 2 = 2.
    const int y = (height() - textHeight) / 2 - 2;
    painter.drawText(QRect(5, y, width() - 5, textHeight), Qt::AlignLeft | Qt::AlignTop, FHelpText);
}

void TuEdit::keyPressEvent(QKeyEvent* event) {
    // Enter does nothing: no default button, no beep.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TuEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    // The margins are laid again after every resize.
    SetCenter();
}

void TuEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ParentChange)
        SetCenter();
}

void TuEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Focus moving to or from the edit's own pop-up is skipped. callReported reports an exception
    // from OnEnter for this edit.
    if (event->reason() != Qt::PopupFocusReason && OnEnter)
        callReported(this, OnEnter);
}

void TuEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && OnExit)
        callReported(this, OnExit);
}

TuIDEdit::TuIDEdit(QWidget* parent) : TuEdit(parent) {
    FHelpText = texts::kAccountHint.toString();
}

TuPWEdit::TuPWEdit(QWidget* parent) : TuEdit(parent) {
    auto* style = new StarPasswordStyle;
    // The style is parented to the edit so that it is deleted with the edit; setStyle does not
    // take ownership.
    style->setParent(this);
    setStyle(style);
    setEchoMode(QLineEdit::Password);
    FHelpText = texts::kPasswordHint.toString();
}

} // namespace qor
