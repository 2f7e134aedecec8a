/*
 * Draws the skin's drop-downs itself instead of leaving it to the style. TuComboboxBase keeps a
 * face colour and an optional arrow picture, and pushes the colour into its own palette, its
 * edit's palette and its list's palette. paintEvent then draws the frame, the arrow and, for a box
 * that cannot be edited, the current text. The skin builder feeds the boxes through
 * setSkinProperty. TuServerCombobox ties each entry to a data object. The editable TuCombobox adds
 * a hint text, swallows Enter and reports focus changes through OnEnter and OnExit.
 */
#include "controls/tu_combobox.h"

#include "common/texts.h"
#include "skin/skin_values.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace qor {

namespace {

// The frame of a flat box: BGR 0xB99D7F.
constexpr QColor kFrameColor(0x7F, 0x9D, 0xB9);
// The arrow's strip at the right edge; the chevron, the button picture and the text margins are
// all measured from it.
constexpr int kButtonWidth = 18;
// The initial text of the account drop-down: BGR 0xC2CCD0.
constexpr QColor kAccountHintColor(0xD0, 0xCC, 0xC2);

} // namespace

TuComboboxBase::TuComboboxBase(QWidget* parent, bool editable) : QComboBox(parent) {
    setEditable(editable);
    // Typed text is never added to the list as a new entry.
    setInsertPolicy(QComboBox::NoInsert);
    setCursor(Qt::PointingHandCursor);
    resize(145, 21);
    // Run once here so the list and the edit start with color_ before any skin property arrives.
    applyColors();
}

void TuComboboxBase::SetButtonPicture(const QImage& picture) {
    buttonPicture_ = picture.copy();
    update();
}

bool TuComboboxBase::setSkinProperty(const QString& name, const FormValue& value) {
    if (name == u"Color") {
        if (const std::optional<QColor> color = skin::colorValue(value))
            color_ = *color;
        applyColors();
        return true;
    }
    if (name == u"ButtonPicture.Data") {
        const std::optional<PictureData> picture = skin::pictureValue(value);
        // A missing or undecodable picture leaves a null image, which brings back the drawn
        // chevron.
        SetButtonPicture(picture ? skin::pictureImage(*picture) : QImage());
        return true;
    }
    // Bevels belong to the 3-D look; these boxes are drawn flat.
    return name == u"BevelInner" || name == u"BevelKind" || name == u"BevelOuter";
}

void TuComboboxBase::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    // A palette set from outside, such as a skin's font colour, would drop the face colour, so it
    // is laid on again. The flag skips the PaletteChange that applyColors' own setPalette sends
    // back.
    if (event->type() == QEvent::PaletteChange && !applyingColors_)
        applyColors();
}

void TuComboboxBase::applyColors() {
    applyingColors_ = true;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, color_);
    palette.setColor(QPalette::Button, color_);
    setPalette(palette);
    if (QLineEdit* edit = lineEdit()) {
        QPalette editPalette = edit->palette();
        // The edit is see-through so the face painted by paintEvent shows behind the typed text.
        editPalette.setColor(QPalette::Base, Qt::transparent);
        edit->setPalette(editPalette);
    }
    QPalette listPalette = view()->palette();
    listPalette.setColor(QPalette::Base, color_);
    // The pop-up list takes the face colour and the box's own text colour.
    listPalette.setColor(QPalette::Text, palette.color(QPalette::Text));
    listPalette.setColor(QPalette::Highlight, QColor(0x3C, 0x8C, 0xE7));
    listPalette.setColor(QPalette::HighlightedText, Qt::white);
    view()->setPalette(listPalette);
    applyingColors_ = false;
    update();
}

void TuComboboxBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The face and the 1-pixel frame.
    painter.setPen(QPen(hasFocus() ? QColor(0x3C, 0x8C, 0xE7) : kFrameColor, 1));
    painter.setBrush(isEnabled() ? color_ : color_.darker(110));
    // Half-pixel insets put the 1-pixel pen on pixel centres, so the whole frame stays inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);

    // The arrow: the skin's picture stretched into the button area, or a drawn chevron.
    const QRect button(width() - kButtonWidth, 1, kButtonWidth - 1, height() - 2);
    if (!buttonPicture_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(button, buttonPicture_);
    } else {
        const QPointF centre = QRectF(button).center();
        QPainterPath chevron;
        // A V 8 pixels wide and 4 high around the button's centre; for a 145×21 box the button
        // spans x 127..143 and y 1..19.
        chevron.moveTo(centre.x() - 4, centre.y() - 2);
        chevron.lineTo(centre.x(), centre.y() + 2);
        chevron.lineTo(centre.x() + 4, centre.y() - 2);
        painter.setPen(
            QPen(kFrameColor.darker(130), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(chevron);
    }
    if (isEditable())
        return; // the edit draws the text
    // For the default width of 145 pixels the text gets 145 − 6 − 20 = 119 pixels, ending 2 pixels
    // short of the arrow strip.
    const QRect textArea = rect().adjusted(6, 0, -kButtonWidth - 2, 0);
    painter.setFont(font());
    // With nothing chosen, the placeholder text is drawn in grey instead.
    if (currentIndex() < 0) {
        painter.setPen(QColor(0x90, 0x90, 0x90));
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, placeholderText());
        return;
    }
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // Too long a text is cut and ends in an ellipsis rather than running under the arrow.
    painter.drawText(
        textArea, Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(currentText(), Qt::ElideRight, textArea.width()));
}

TuServerCombobox::TuServerCombobox(QWidget* parent) : TuComboboxBase(parent, false) {}

void TuServerCombobox::addEntry(const QString& text, TuCollectionItem* data) {
    // The pointer travels as an integer in the item's user data; the box does not own the object.
    addItem(text, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

TuCollectionItem* TuServerCombobox::entryData(int index) const {
    // An index out of range, such as −1 for no selection, gives null, as does an entry added with
    // null data.
    if (index < 0 || index >= count())
        return nullptr;
    return reinterpret_cast<TuCollectionItem*>(itemData(index).value<quintptr>());
}

TuResolutionCombobox::TuResolutionCombobox(QWidget* parent) : TuComboboxBase(parent, false) {}

TuXnCombobox::TuXnCombobox(QWidget* parent) : TuComboboxBase(parent, false) {}

TuCombobox::TuCombobox(QWidget* parent) : TuComboboxBase(parent, true) {
    // The right margin keeps typed text out of the arrow strip.
    lineEdit()->setTextMargins(2, 0, kButtonWidth, 0);
    setEditText(texts::kAccountHint.toString());
    // The font colour of the initial text; a skin's font colour replaces it.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, kAccountHintColor);
    setPalette(palette);
}

bool TuCombobox::setSkinProperty(const QString& name, const FormValue& value) {
    if (name == u"Text") {
        // The text goes into the edit only; it neither picks nor adds a list entry.
        setEditText(value.toString());
        return true;
    }
    return TuComboboxBase::setSkinProperty(name, value);
}

void TuCombobox::keyPressEvent(QKeyEvent* event) {
    // Because it is accepted here, Enter reaches neither QComboBox's own handling nor a parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TuComboboxBase::keyPressEvent(event);
}

void TuCombobox::focusInEvent(QFocusEvent* event) {
    TuComboboxBase::focusInEvent(event);
    // Focus moving to or from the box's own pop-up is not counted. callReported keeps an exception
    // raised in OnEnter out of the event loop.
    if (event->reason() != Qt::PopupFocusReason && OnEnter)
        callReported(this, OnEnter);
}

void TuCombobox::focusOutEvent(QFocusEvent* event) {
    TuComboboxBase::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && OnExit)
        callReported(this, OnExit);
}

} // namespace qor
