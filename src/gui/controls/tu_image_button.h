// The launcher's image buttons: four state pictures that keep their alpha (normal, hot under
// the mouse, down while pressed, disabled), and per class the operation of the application
// object a click calls.
#pragma once

#include "controls/skin_control.h"

#include <QAbstractButton>
#include <QImage>

#include <functional>

namespace qor {

class TuImageButton : public QAbstractButton, public SkinControl {
    Q_OBJECT
public:
    explicit TuImageButton(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    const QImage& PictureHot() const { return pictureHot_; }
    const QImage& PictureDown() const { return pictureDown_; }
    const QImage& PictureDisabled() const { return pictureDisabled_; }
    void SetPicture(const QImage& image);
    void SetPictureHot(const QImage& image);
    void SetPictureDown(const QImage& image);
    void SetPictureDisabled(const QImage& image);

    // Raised by every click before the class's own behaviour.
    std::function<void()> OnClick;

    bool setSkinProperty(const QString& name, const FormValue& value) override;
    QSize sizeHint() const override;

protected:
    // The class's own behaviour after OnClick.
    virtual void ClassClick() {}
    // Plain click: the operation, when there is an application object.
    void callApplication(const std::function<void(IuApplication&)>& operation);
    // Guarded click: the button stays disabled while the operation runs, and is enabled again
    // whatever happens, also when the operation raises.
    void callGuarded(const std::function<void(IuApplication&)>& operation);

    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void Click();
    const QImage& shownPicture() const;

    QImage picture_;
    QImage pictureHot_;
    QImage pictureDown_;
    QImage pictureDisabled_;
    // Drawn when a state has no picture of its own.
    QImage derivedHot_;
    QImage derivedDown_;
    QImage derivedDisabled_;
};

enum TuURLKind : quint8 { ukCustom, ukHomePage, ukPayPage, ukContactPage };

class TuURLButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;
    const QString& URL() const { return FURL; }
    void SetURL(const QString& url) { FURL = url; }
    TuURLKind URLKind() const { return FURLKind; }
    void SetURLKind(TuURLKind kind) { FURLKind = kind; }
    bool setSkinProperty(const QString& name, const FormValue& value) override;

protected:
    void ClassClick() override;

private:
    QString FURL;
    TuURLKind FURLKind = ukCustom;
};

class TuStartBtton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void ClassClick() override;
};

class TuMinimizeButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void ClassClick() override;
};

class TuCloseButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void ClassClick() override;
};

class TuConfigButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void ClassClick() override;
};

class TuRegisterButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void ClassClick() override;
};

class TuChangePassButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void ClassClick() override;
};

class TuGetBackPassButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void ClassClick() override;
};

class TuRepairButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void ClassClick() override;
};

class TuResolutionButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void ClassClick() override;
};

class TuPhoneRepairButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;

protected:
    void ClassClick() override;
};

// The account drop-down's delete button: its click is bound by the main window.
class TuDwonDropButton : public TuImageButton {
    Q_OBJECT
public:
    using TuImageButton::TuImageButton;
};

} // namespace qor
