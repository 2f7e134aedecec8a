// The two progress bars: the current file (TuCurProgressBar) and all files (TuAllProgressBar).
#pragma once

#include "controls/skin_control.h"

#include <QColor>
#include <QWidget>

namespace qor {

class TuProgressBar : public QWidget, public SkinControl {
    Q_OBJECT
public:
    explicit TuProgressBar(QWidget* parent = nullptr);

    qint64 Min() const { return min_; }
    qint64 Max() const { return max_; }
    qint64 Position() const { return position_; }
    void SetMin(qint64 value);
    void SetMax(qint64 value);
    // Kept within Min and Max.
    void SetPosition(qint64 value);

    bool setSkinProperty(const QString& name, const FormValue& value) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Look { Normal, Paused, Error };

    // min_ never exceeds max_, and position_ stays between them; the setters restore both after
    // each change.
    qint64 min_ = 0;
    qint64 max_ = 100;
    qint64 position_ = 0;
    // A translucent black track unless the skin gives BackgroundColor or sets Transparent.
    QColor background_ = QColor(0, 0, 0, 110);
    bool transparent_ = false;
    Look look_ = Look::Normal;
};

// Neither subclass adds behaviour; they are separate types of the same bar.
class TuCurProgressBar : public TuProgressBar {
    Q_OBJECT
public:
    using TuProgressBar::TuProgressBar;
};

class TuAllProgressBar : public TuProgressBar {
    Q_OBJECT
public:
    using TuProgressBar::TuProgressBar;
};

} // namespace qor
