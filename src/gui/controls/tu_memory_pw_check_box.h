// The remember-password box.
#pragma once

#include "controls/skin_control.h"

#include <QCheckBox>
#include <QColor>

#include <optional>

namespace qor {

class TuMemoryPwCheckBox : public QCheckBox, public SkinControl {
    Q_OBJECT
public:
    explicit TuMemoryPwCheckBox(QWidget* parent = nullptr);

    bool setSkinProperty(const QString& name, const FormValue& value) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // Painted behind the box only when the skin gives it a colour; otherwise the window shows.
    std::optional<QColor> color_;
};

} // namespace qor
