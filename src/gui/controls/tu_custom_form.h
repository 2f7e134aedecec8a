// The launcher's form classes: TuCustomForm (embedded files, drag by mouse-down, the window-pos
// event, the application object and message boxes its controls use) and TuForm, which
// publishes the form properties a skin sets on the main window.
#pragma once

#include "controls/skin_control.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace qor {

class IDialogs;

// Far above any real launcher window; a hostile skin cannot make the window (and every picture
// of it) take gigabytes.
inline constexpr int kMaxFormExtent = 4096;

// One file a skin carries the facts of; read, then not used.
struct TEmbeddedFileItem {
    QString Path;
    QString FileName;
    bool ZLib = false;
    bool Replace = false;
};

class TuCustomForm : public QWidget, public SkinControl {
    Q_OBJECT
public:
    explicit TuCustomForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    const QList<TEmbeddedFileItem>& EmbeddedFiles() const { return embeddedFiles_; }
    // Raised after every change of the window's position or size.
    std::function<void()> OnWindowPosChanged;

    // The application object the form's buttons call, and the boxes the form reports with.
    void setApplication(IuApplication* application) { application_ = application; }
    IuApplication* application() const { return application_; }
    void setDialogs(IDialogs* dialogs) { dialogs_ = dialogs; }
    IDialogs* dialogs() const { return dialogs_; }
    // An operation of one of its controls raised: logged, and shown in a message box.
    void ShowException(const QString& what);

    bool setSkinProperty(const QString& name, const FormValue& value) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<TEmbeddedFileItem> embeddedFiles_;
    IuApplication* application_ = nullptr;
    IDialogs* dialogs_ = nullptr;
};

class TuForm : public TuCustomForm {
    Q_OBJECT
public:
    explicit TuForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    QColor Color() const { return color_; }
    bool TransparentColor() const { return transparentColor_; }
    QColor TransparentColorValue() const { return transparentColorValue_; }
    bool AlphaBlend() const { return alphaBlend_; }
    int AlphaBlendValue() const { return alphaBlendValue_; }
    // Its own surface is see-through: colour keying is on and the form's colour is the key.
    bool keyedSurface() const { return transparentColor_ && color_ == transparentColorValue_; }
    // The border style a skin asked for: false for none.
    bool hasBorder() const { return border_; }
    void setTransparentColor(bool on, const QColor& key) {
        transparentColor_ = on;
        transparentColorValue_ = key;
    }

    bool setSkinProperty(const QString& name, const FormValue& value) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    bool transparentColor_ = false;
    QColor transparentColorValue_;
    bool alphaBlend_ = false;
    int alphaBlendValue_ = 255;
    bool border_ = false;
};

} // namespace qor
