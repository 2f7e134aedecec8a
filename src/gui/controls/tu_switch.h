// The two toggle switches: the window-mode switch (TuSwitch) and the client switch
// (TuPcSwitch). A click turns the state and then raises OnClick; setting the state from code
// raises nothing.
#pragma once

#include "controls/skin_control.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace qor {

class TuToggleSwitch : public QAbstractButton, public SkinControl {
    Q_OBJECT
public:
    bool isOn() const { return isChecked(); }
    void SetState(bool on) { setChecked(on); }
    const QString& CaptionOn() const { return captionOn_; }
    const QString& CaptionOff() const { return captionOff_; }
    // The caption of the current state.
    const QString& caption() const { return isOn() ? captionOn_ : captionOff_; }

    // Raised after a click turned the state.
    std::function<void()> OnClick;

    bool setSkinProperty(const QString& name, const FormValue& value) override;
    QSize sizeHint() const override;

protected:
    TuToggleSwitch(QWidget* parent, bool on, const QString& captionOff, const QString& captionOn,
                   const QString& fontFamily);
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString captionOn_;
    QString captionOff_;
    int switchHeight_ = 20;
    int switchWidth_ = 50;
    int thumbWidth_ = 15;
    QColor color_ = Qt::white;
    QColor frameColor_ = Qt::black;
    QColor thumbColor_ = Qt::black;
};

// The window-mode switch; created on.
class TuSwitch : public TuToggleSwitch {
    Q_OBJECT
public:
    explicit TuSwitch(QWidget* parent = nullptr);
};

// The client switch; created off.
class TuPcSwitch : public TuToggleSwitch {
    Q_OBJECT
public:
    explicit TuPcSwitch(QWidget* parent = nullptr);
};

} // namespace qor
