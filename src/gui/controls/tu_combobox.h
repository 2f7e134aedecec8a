// The skin's drop-downs, drawn flat: a 1-pixel frame and the arrow picture of the skin (or a
// drawn arrow). TuServerCombobox lists the servers, TuResolutionCombobox and TuXnCombobox the
// resolutions and download levels, TuCombobox the remembered accounts (editable).
#pragma once

#include "controls/skin_control.h"

#include <QColor>
#include <QComboBox>
#include <QImage>

#include <functional>

namespace qor {

class TuCollectionItem;

class TuComboboxBase : public QComboBox, public SkinControl {
    Q_OBJECT
public:
    const QImage& ButtonPicture() const { return buttonPicture_; }
    // Copies the picture.
    void SetButtonPicture(const QImage& picture);
    QColor Color() const { return color_; }

    bool setSkinProperty(const QString& name, const FormValue& value) override;

protected:
    TuComboboxBase(QWidget* parent, bool editable);
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    QImage buttonPicture_;
    QColor color_ = Qt::white;
    bool applyingColors_ = false;
};

class TuServerCombobox : public TuComboboxBase {
    Q_OBJECT
public:
    explicit TuServerCombobox(QWidget* parent = nullptr);

    // The entries and the data object each carries (none for a fixed text).
    void addEntry(const QString& text, TuCollectionItem* data);
    TuCollectionItem* entryData(int index) const;
};

class TuResolutionCombobox : public TuComboboxBase {
    Q_OBJECT
public:
    explicit TuResolutionCombobox(QWidget* parent = nullptr);
};

class TuXnCombobox : public TuComboboxBase {
    Q_OBJECT
public:
    explicit TuXnCombobox(QWidget* parent = nullptr);
};

class TuCombobox : public TuComboboxBase {
    Q_OBJECT
public:
    explicit TuCombobox(QWidget* parent = nullptr);

    std::function<void()> OnEnter;
    std::function<void()> OnExit;

    bool setSkinProperty(const QString& name, const FormValue& value) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace qor
