/*
 * Draws a button from its normal picture and three optional state pictures. A state picture stays
 * as skin bytes until it is first shown. A state without a picture gets a tinted or greyed copy of
 * the normal one, built once and cached in derived_ until SetPicture clears it. shownPicture picks
 * the picture for the current state, paintEvent centres it, and hitButton maps clicks back into
 * the normal picture so transparent pixels do not count. A click runs OnClick first, then the
 * subclass's ClassClick, which reaches the application object directly or through callGuarded.
 */
#include "controls/tu_image_button.h"

#include "app/iu_application.h"
#include "skin/skin_values.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>

namespace qor {

namespace {

// The picture washed with `color` where it is opaque, for a state without a picture.
QImage tinted(const QImage& image, QColor color) {
    // A null picture gives a null result, so a button without a picture derives nothing to draw.
    if (image.isNull())
        return image;
    QImage result = image;
    QPainter painter(&result);
    // SourceAtop lays the colour only over pixels the picture already covers and keeps their
    // alpha, so transparent corners stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(result.rect(), color);
    return result;
}

// Grey and faded, alpha kept.
QImage greyed(const QImage& image) {
    if (image.isNull())
        return image;
    // Converted to straight alpha first so each pixel's colour can be rewritten apart from its
    // alpha; the alpha drops to three fifths, e.g. 255 becomes 153.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 3 / 5);
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Where a picture lies in the button: its own size when it fits, otherwise scaled down to fit,
// centred either way.
QRect pictureRect(const QImage& image, const QRect& area) {
    QSize size = image.size();
    // Only shrinks: a 200x80 picture in a 100x41 button becomes 100x40, while a 60x30 picture
    // stays 60x30.
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    QRect rect(QPoint(), size);
    rect.moveCenter(area.center());
    return rect;
}

} // namespace

TuImageButton::TuImageButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    resize(100, 41);
    // Routing clicked through Click makes every click run OnClick before ClassClick.
    connect(this, &QAbstractButton::clicked, this, &TuImageButton::Click);
}

void TuImageButton::StatePicture::set(const QImage& image) {
    // Pending bytes are dropped so a later image() call cannot replace this image with the skin's
    // picture.
    data_.reset();
    image_ = image;
}

void TuImageButton::StatePicture::set(std::optional<PictureData> data) {
    data_ = std::move(data);
    image_ = QImage();
}

// Decodes the pending bytes on the first call and drops them, so later calls return the cached
// image; a null image means the state has no picture.
const QImage& TuImageButton::StatePicture::image() const {
    if (data_) {
        image_ = skin::pictureImage(*data_);
        data_.reset();
    }
    return image_;
}

void TuImageButton::SetPicture(const QImage& image) {
    picture_ = image;
    // The derived pictures are made from picture_, so they are dropped here and rebuilt from the
    // new picture when next shown.
    for (std::optional<QImage>& made : derived_)
        made.reset();
    update();
}

void TuImageButton::SetPictureHot(const QImage& image) {
    pictureHot_.set(image);
    update();
}

void TuImageButton::SetPictureDown(const QImage& image) {
    pictureDown_.set(image);
    update();
}

void TuImageButton::SetPictureDisabled(const QImage& image) {
    pictureDisabled_.set(image);
    update();
}

const QImage& TuImageButton::derived(Derived kind) const {
    // derived_ holds one slot per Derived value, indexed by its number.
    std::optional<QImage>& made = derived_[int(kind)];
    if (!made)
        made = kind == Derived::Hot    ? tinted(picture_, QColor(255, 255, 255, 40))
               : kind == Derived::Down ? tinted(picture_, QColor(0, 0, 0, 50))
                                       : greyed(picture_);
    return *made;
}

bool TuImageButton::setSkinProperty(const QString& name, const FormValue& value) {
    // The normal picture is decoded at once, since sizeHint and hitButton need it; state pictures
    // keep their bytes until first shown.
    if (name == u"Picture.Data") {
        const std::optional<PictureData> picture = skin::pictureValue(value);
        SetPicture(picture ? skin::pictureImage(*picture) : QImage());
        return true;
    }
    StatePicture* state = name == u"PictureHot.Data"        ? &pictureHot_
                          : name == u"PictureDown.Data"     ? &pictureDown_
                          : name == u"PictureDisabled.Data" ? &pictureDisabled_
                                                            : nullptr;
    // Unknown names are answered false, marking the property as not handled here.
    if (!state)
        return false;
    state->set(skin::pictureValue(value));
    update();
    return true;
}

QSize TuImageButton::sizeHint() const {
    return picture_.isNull() ? QSize(100, 41) : picture_.size();
}

const QImage& TuImageButton::shownPicture() const {
    // Disabled is checked before pressed, and pressed before hovered, so a disabled button never
    // shows a hot or down picture.
    if (!isEnabled())
        return PictureDisabled().isNull() ? derived(Derived::Disabled) : PictureDisabled();
    if (isDown())
        return !PictureDown().isNull()  ? PictureDown()
               : !PictureHot().isNull() ? PictureHot()
                                        : derived(Derived::Down);
    if (underMouse())
        return PictureHot().isNull() ? derived(Derived::Hot) : PictureHot();
    return picture_;
}

void TuImageButton::paintEvent(QPaintEvent*) {
    const QImage& image = shownPicture();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(image, rect()), image);
}

bool TuImageButton::hitButton(const QPoint& pos) const {
    if (!rect().contains(pos))
        return false;
    // A shaped picture takes clicks only where it is drawn.
    if (picture_.isNull())
        return true;
    const QRect drawn = pictureRect(picture_, rect());
    if (!drawn.contains(pos))
        return false;
    // Maps the point from the drawn rectangle back into the picture: a 200x80 picture drawn 100
    // wide, clicked 50 pixels in, reads column 100; qMax avoids dividing by zero.
    const QPoint inImage((pos.x() - drawn.x()) * picture_.width() / qMax(1, drawn.width()),
                         (pos.y() - drawn.y()) * picture_.height() / qMax(1, drawn.height()));
    return qAlpha(picture_.pixel(inImage)) > 0;
}

void TuImageButton::Click() {
    // When callReported returns false for OnClick, the class's own behaviour is skipped.
    if (OnClick && !callReported(this, OnClick))
        return;
    ClassClick();
}

void TuImageButton::callApplication(const std::function<void(IuApplication&)>& operation) {
    // Without an application object the click does nothing.
    if (IuApplication* application = applicationOf(this))
        callReported(this, [&] { operation(*application); });
}

void TuImageButton::callGuarded(const std::function<void(IuApplication&)>& operation) {
    // The operation may delete the button, so this pointer is checked before the button is touched
    // again.
    QPointer<TuImageButton> self(this);
    setEnabled(false);
    QString raised;
    bool failed = false;
    if (IuApplication* application = applicationOf(this)) {
        // Exceptions are caught rather than passed on, so the button is enabled again before the
        // error is reported.
        try {
            operation(*application);
        } catch (const std::exception& error) {
            failed = true;
            // The what() text is read in the local 8-bit encoding.
            raised = QString::fromLocal8Bit(error.what());
        } catch (...) {
            failed = true;
            raised = QStringLiteral("unknown exception");
        }
    }
    // The operation may have closed the window that held the button.
    if (!self)
        return;
    setEnabled(true);
    if (failed)
        reportException(this, raised);
}

bool TuURLButton::setSkinProperty(const QString& name, const FormValue& value) {
    if (name == u"URL") {
        FURL = value.toString();
        return true;
    }
    if (name == u"URLKind") {
        static constexpr std::pair<QStringView, TuURLKind> kKinds[] = {
            {u"ukCustom", ukCustom},
            {u"ukHomePage", ukHomePage},
            {u"ukPayPage", ukPayPage},
            {u"ukContactPage", ukContactPage},
        };
        for (const auto& [ident, kind] : kKinds)
            if (skin::identValue(value).compare(ident, Qt::CaseInsensitive) == 0)
                FURLKind = kind;
        return true;
    }
    // Any other name falls through to the picture properties.
    return TuImageButton::setSkinProperty(name, value);
}

void TuURLButton::ClassClick() {
    // The operation works on this local copy, which outlives the button if the operation destroys
    // it.
    const QString url = FURL;
    callGuarded([&url](IuApplication& application) { application.OpenURL(url); });
}

void TuStartBtton::ClassClick() {
    callGuarded([](IuApplication& application) { application.StartGame(); });
}

void TuMinimizeButton::ClassClick() {
    // The whole launcher goes to the task bar: every window it shows.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->isWindow() && !(widget->windowFlags() & Qt::Popup))
            widget->showMinimized();
}

void TuCloseButton::ClassClick() {
    // Without an application object the button closes its own window directly.
    if (IuApplication* application = applicationOf(this))
        callReported(this, [application] { application->ConfirmClose(); });
    else
        window()->close();
}

void TuConfigButton::ClassClick() {
    callApplication([](IuApplication& application) { application.ShowSettings(); });
}

void TuRegisterButton::ClassClick() {
    callApplication([](IuApplication& application) { application.OpenRegisterPage(); });
}

void TuChangePassButton::ClassClick() {
    callApplication([](IuApplication& application) { application.OpenChangePasswordPage(); });
}

void TuGetBackPassButton::ClassClick() {
    callApplication([](IuApplication& application) { application.OpenGetBackPasswordPage(); });
}

void TuRepairButton::ClassClick() {
    callApplication([](IuApplication& application) { application.RepairClient(); });
}

void TuResolutionButton::ClassClick() {
    callApplication([](IuApplication& application) { application.ToggleResolutionList(); });
}

void TuPhoneRepairButton::ClassClick() {
    callApplication([](IuApplication& application) { application.ShowPhoneRegister(); });
}

} // namespace qor
