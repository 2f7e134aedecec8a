// The SMS-code button.
#pragma once

#include "controls/skin_control.h"

#include <QAbstractButton>

#include <functional>

namespace qor {

class TuPhoneBtn : public QAbstractButton, public SkinControl {
    Q_OBJECT
public:
    explicit TuPhoneBtn(QWidget* parent = nullptr);

    // Raised by a mouse-down before the button's own handling.
    std::function<void()> OnMouseDown;

    bool setSkinProperty(const QString& name, const FormValue& value) override;
    QSize sizeHint() const override { return QSize(75, 25); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qor
