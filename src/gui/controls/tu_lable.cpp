#include "controls/tu_lable.h"

#include "controls/form_window.h"

#include <QMouseEvent>

namespace qor {

TuLable::TuLable(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Captions and status messages are shown as they are, never as markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    resize(65, 17);
}

bool TuLable::setSkinProperty(const QString& name, const FormValue& value) {
    if (name != u"Caption")
        return false;
    setText(value.toString());
    return true;
}

void TuLable::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    dragWindow(window(), this, event);
}

} // namespace qor
