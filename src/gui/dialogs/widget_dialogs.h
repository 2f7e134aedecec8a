// Message boxes for the rules in base, as Qt message boxes.
#pragma once

#include "common/dialogs.h"

class QWidget;

namespace qor {

class WidgetDialogs final : public IDialogs {
public:
    // Boxes are modal to `parent` (none: to the application).
    explicit WidgetDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    Answer messageBox(const QString& text, const QString& caption, Icon icon,
                      Buttons buttons) override;

private:
    QWidget* parent_;
};

} // namespace qor
