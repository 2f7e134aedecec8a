// The skin's labels: transparent, no automatic size, and a mouse-down drags the window that
// holds them. TuInfLable is the status line.
#pragma once

#include "controls/skin_control.h"

#include <QLabel>

namespace qor {

class TuLable : public QLabel, public SkinControl {
    Q_OBJECT
public:
    explicit TuLable(QWidget* parent = nullptr);
    bool setSkinProperty(const QString& name, const FormValue& value) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TuInfLable : public TuLable {
    Q_OBJECT
public:
    using TuLable::TuLable;
};

} // namespace qor
