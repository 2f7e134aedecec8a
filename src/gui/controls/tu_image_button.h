// The launcher's image buttons: four state pictures that keep their alpha (normal, hot under
// the mouse, down while pressed, disabled), and per class the operation of the application
// object a click calls. A state's picture is decoded, or derived from the normal one, when it
// is first shown: most are never needed before the window is first painted.
#pragma once

#include "controls/skin_control.h"
#include "form/picture_data.h"

#include <QAbstractButton>
#include <QImage>

#include <functional>
#include <optional>

namespace qor {

class TuImageButton : public QAbstractButton, public SkinControl {
    Q_OBJECT
public:
    explicit TuImageButton(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    const QImage& PictureHot() const { return pictureHot_.image(); }
    const QImage& PictureDown() const { return pictureDown_.image(); }
    const QImage& PictureDisabled() const { return pictureDisabled_.image(); }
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
    // A state picture: an image, or the skin's bytes of one until it is first asked for.
    class StatePicture {
    public:
        void set(const QImage& image);
        void set(std::optional<PictureData> data);
        const QImage& image() const;

    private:
        mutable std::optional<PictureData> data_;
        mutable QImage image_;
    };
    // Drawn when a state has no picture of its own, made from the normal one when first shown.
    enum class Derived { Hot, Down, Disabled };

    void Click();
    const QImage& shownPicture() const;
    const QImage& derived(Derived kind) const;

    QImage picture_;
    StatePicture pictureHot_;
    StatePicture pictureDown_;
    StatePicture pictureDisabled_;
    mutable std::optional<QImage> derived_[3];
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
