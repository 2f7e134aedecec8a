/*
 * Shows a skin picture that is decoded on a worker thread. setPicture starts the decoding, and
 * settle waits for and takes its result the first time the image or the picture is needed. Loaded
 * sizes the control to the picture when AutoSize is set, and turns a multi-frame GIF into a
 * running QMovie fed from the picture bytes. paintEvent draws the movie's current frame or the
 * decoded image into a rectangle shaped by Stretch, Proportional and Center.
 */
#include "controls/tu_image.h"

#include "controls/form_window.h"
#include "skin/skin_values.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>

namespace qor {

TuImage::TuImage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(105, 105);
}

TuImage::~TuImage() = default;

const std::optional<PictureData>& TuImage::Picture() const {
    // Waiting first means a picture that failed to decode reads as none.
    settle();
    return picture_;
}

void TuImage::settle() const {
    // Either no decoding is pending or its result has already been taken.
    if (!decoding_.valid())
        return;
    // get() blocks until the worker is done and uses the future up, so later calls return at once.
    image_ = decoding_.get();
    if (image_.isNull())
        picture_.reset();
}

bool TuImage::setSkinProperty(const QString& name, const FormValue& value) {
    if (name == u"Picture.Data") {
        setPicture(skin::pictureValue(value));
        return true;
    }
    // The name picks the flag the value goes into; any other name gives null.
    bool* flag = name == u"AutoSize"       ? &autoSize_
                 : name == u"Center"       ? &center_
                 : name == u"Proportional" ? &proportional_
                 : name == u"Stretch"      ? &stretch_
                                           : nullptr;
    if (flag) {
        *flag = value.toBool();
        update();
        return true;
    }
    // Transparent and IncrementalDisplay: the picture is always drawn with its alpha.
    return name == u"Transparent" || name == u"IncrementalDisplay";
}

void TuImage::setPicture(std::optional<PictureData> picture) {
    // The movie is deleted before the buffer it reads from.
    delete movie_;
    movie_ = nullptr;
    delete gifData_;
    gifData_ = nullptr;
    settle(); // a decoding of an earlier picture ends first
    picture_ = std::move(picture);
    image_ = QImage();
    if (picture_)
        decoding_ =
            std::async(std::launch::async, [data = *picture_] { return skin::pictureImage(data); });
    update();
}

void TuImage::Loaded() {
    // The decoded picture is needed now only for its size or its animation; otherwise it waits
    // for the first paint while the rest of the skin is built.
    const bool gif = picture_ && picture_->format == ImageFormat::Gif;
    if (!autoSize_ && !gif)
        return;
    settle();
    // AutoSize gives the control the decoded picture's size; a failed decoding leaves the size as
    // it is.
    if (autoSize_ && !image_.isNull())
        resize(image_.size());
    // After loading, a GIF animates.
    if (!picture_ || !gif || movie_)
        return;
    gifData_ = new QBuffer(this);
    gifData_->setData(picture_->image);
    movie_ = new QMovie(gifData_, QByteArray(), this);
    // An invalid or single-frame GIF stays a still image, drawn from image_.
    if (!movie_->isValid() || movie_->frameCount() == 1) {
        delete movie_;
        movie_ = nullptr;
        return;
    }
    movie_->setCacheMode(QMovie::CacheNone);
    // qOverload<> selects QWidget::update() without arguments, so each new frame repaints.
    connect(movie_, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
    movie_->start();
}

bool TuImage::animating() const {
    return movie_ && movie_->state() == QMovie::Running;
}

QImage TuImage::currentImage() const {
    settle();
    if (movie_) {
        const QImage frame = movie_->currentImage();
        // Before its first frame the movie gives a null image, and the decoded picture is drawn
        // instead.
        if (!frame.isNull())
            return frame;
    }
    return image_;
}

QRect TuImage::targetRect(QSize imageSize) const {
    QSize size = imageSize;
    if (stretch_)
        size = proportional_ ? imageSize.scaled(this->size(), Qt::KeepAspectRatio) : this->size();
    else if (proportional_ && (size.width() > width() || size.height() > height()))
        size.scale(this->size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), size);
    // Without Center the picture sits at the top-left corner.
    if (center_)
        target.moveCenter(rect().center());
    return target;
}

void TuImage::paintEvent(QPaintEvent*) {
    const QImage image = currentImage();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(targetRect(image.size()), image);
}

void TuImage::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // A mouse-down on the picture drags the whole window.
    dragWindow(window(), this, event);
}

} // namespace qor
