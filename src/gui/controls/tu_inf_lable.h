// The status line label of the main window.
#pragma once

#include <QLabel>

namespace qor {

class TuInfLable : public QLabel {
    Q_OBJECT
public:
    explicit TuInfLable(QWidget* parent = nullptr);
};

} // namespace qor
