/*
 * Implements the forms and the two lookups that controls use to reach them. applicationOf and
 * reportException climb a control's parent chain to the nearest TuCustomForm, which holds the
 * application object and the dialogs it reports through. TuCustomForm also reads the embedded-file
 * list from the skin, drags the window on a mouse-down and raises OnWindowPosChanged on every move
 * or resize. TuForm adds the form-level skin properties and paints its colour unless its surface
 * is keyed.
 */
#include "controls/tu_custom_form.h"

#include "app/log.h"
#include "common/dialogs.h"
#include "controls/form_window.h"
#include "skin/skin_values.h"

#include <QMouseEvent>
#include <QPainter>

namespace qor {

IuApplication* applicationOf(const QWidget* control) {
    // Forms without an application are passed over, so an inner form falls through to an outer one
    // that has it.
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (const auto* form = qobject_cast<const TuCustomForm*>(w); form && form->application())
            return form->application();
    return nullptr;
}

void reportException(QWidget* control, const QString& what) {
    for (QWidget* w = control; w; w = w->parentWidget()) {
        // The nearest form takes the report even when it has no dialogs; in that case the report
        // is only logged there.
        if (auto* form = qobject_cast<TuCustomForm*>(w)) {
            form->ShowException(what);
            return;
        }
    }
    // With no form above the control, the exception is only logged.
    qCWarning(lcWindow).noquote() << "an operation raised:" << what;
}

TuCustomForm::TuCustomForm(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void TuCustomForm::ShowException(const QString& what) {
    qCWarning(lcWindow).noquote() << "an operation raised:" << what;
    // Without dialogs the exception is only logged.
    if (dialogs_)
        dialogs_->messageBox(what, window()->windowTitle(), IDialogs::Icon::Error,
                             IDialogs::Buttons::Ok);
}

bool TuCustomForm::setSkinProperty(const QString& name, const FormValue& value) {
    if (name != u"EmbeddedFiles" || value.type() != FormValueType::Collection)
        return false;
    // The list is replaced, not merged. An item's unknown properties are ignored, and its missing
    // ones keep the defaults.
    embeddedFiles_.clear();
    for (const CollectionItem& item : value.collectionItems()) {
        TEmbeddedFileItem file;
        for (const FormProperty& property : item.properties) {
            if (property.name == u"Path")
                file.Path = property.value.toString();
            else if (property.name == u"FileName")
                file.FileName = property.value.toString();
            else if (property.name == u"ZLib")
                file.ZLib = property.value.toBool();
            else if (property.name == u"Replace")
                file.Replace = property.value.toBool();
        }
        embeddedFiles_.append(file);
    }
    return true;
}

void TuCustomForm::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // The top-level window moves, not this form, so an embedded form drags its whole window;
    // dragWindow ignores every button but the left.
    dragWindow(window(), this, event);
}

void TuCustomForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (OnWindowPosChanged)
        OnWindowPosChanged();
}

void TuCustomForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (OnWindowPosChanged)
        OnWindowPosChanged();
}

TuForm::TuForm(QWidget* parent, Qt::WindowFlags flags)
    : TuCustomForm(parent, flags), color_(skin::bgrColor(0xF0F0F0)) {
    // Lets the areas that paintEvent skips stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
}

bool TuForm::setSkinProperty(const QString& name, const FormValue& value) {
    if (name == u"Color") {
        if (const std::optional<QColor> color = skin::colorValue(value))
            color_ = *color;
        update();
        return true;
    }
    if (name == u"TransparentColor") {
        transparentColor_ = value.toBool();
        update();
        return true;
    }
    if (name == u"TransparentColorValue") {
        if (const std::optional<QColor> color = skin::colorValue(value))
            transparentColorValue_ = *color;
        update();
        return true;
    }
    if (name == u"AlphaBlend") {
        alphaBlend_ = value.toBool();
        return true;
    }
    if (name == u"AlphaBlendValue" && value.isInteger()) {
        // Out-of-range values are clamped: 300 becomes 255 and −5 becomes 0. A non-integer value
        // falls through to the base and is refused.
        alphaBlendValue_ = static_cast<int>(std::clamp<qint64>(value.toInteger(), 0, 255));
        return true;
    }
    if (name == u"ClientWidth" && value.isInteger()) {
        // A skin asking for 10000 gets 4096; the other extent is kept.
        resize(static_cast<int>(std::clamp<qint64>(value.toInteger(), 0, kMaxFormExtent)),
               height());
        return true;
    }
    if (name == u"ClientHeight" && value.isInteger()) {
        resize(width(), static_cast<int>(std::clamp<qint64>(value.toInteger(), 0, kMaxFormExtent)));
        return true;
    }
    if (name == u"Caption") {
        setWindowTitle(value.toString());
        return true;
    }
    if (name == u"BorderStyle") {
        // Any style but bsNone, written in any case, means a border.
        border_ = skin::identValue(value).compare(u"bsNone", Qt::CaseInsensitive) != 0;
        return true;
    }
    return TuCustomForm::setSkinProperty(name, value);
}

void TuForm::paintEvent(QPaintEvent*) {
    // A keyed surface is see-through: the window below shows where no control paints.
    if (keyedSurface())
        return;
    QPainter painter(this);
    // Otherwise the whole form is filled with its colour, covering the translucent background.
    painter.fillRect(rect(), color_);
}

} // namespace qor
