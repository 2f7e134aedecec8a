// The skin's edits: a help text drawn while the edit is empty and unfocused, text centred
// vertically, the Enter key swallowed. TuIDEdit is the account edit, TuPWEdit the password
// edit (shown as "*").
#pragma once

#include "controls/skin_control.h"

#include <QColor>
#include <QFont>
#include <QLineEdit>

#include <functional>

namespace qor {

class TuEdit : public QLineEdit, public SkinControl {
    Q_OBJECT
public:
    explicit TuEdit(QWidget* parent = nullptr);

    const QString& HelpText() const { return FHelpText; }
    // The first help text ever set becomes the default help text.
    void SetHelpText(const QString& text);
    const QString& defaultHelpText() const { return FHelpTextDef; }
    const QFont& HelpTextFont() const { return helpFont_; }
    const QColor& helpTextColor() const { return helpColor_; }
    // The help text is drawn now.
    bool showsHelpText() const;
    // Recentres the text vertically for the current height and font.
    void SetCenter();

    // The focus came in or went out (not for a pop-up of the edit's own).
    std::function<void()> OnEnter;
    std::function<void()> OnExit;

    bool setSkinProperty(const QString& name, const FormValue& value) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // The constructors of the two registered edits assign their help text directly, so their
    // default help text stays empty until someone sets HelpText.
    QString FHelpText;

private:
    QString FHelpTextDef;
    QFont helpFont_;
    QColor helpColor_;
};

class TuIDEdit : public TuEdit {
    Q_OBJECT
public:
    explicit TuIDEdit(QWidget* parent = nullptr);
};

class TuPWEdit : public TuEdit {
    Q_OBJECT
public:
    explicit TuPWEdit(QWidget* parent = nullptr);
};

} // namespace qor
