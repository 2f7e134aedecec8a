// The skin's picture: drawn with its alpha; a GIF animates. A mouse-down drags the window. The
// picture is decoded on a thread of its own while the rest of the skin is built (a window's
// background is the largest picture of a skin).
#pragma once

#include "controls/skin_control.h"
#include "form/picture_data.h"

#include <QImage>
#include <QWidget>

#include <future>
#include <optional>

class QBuffer;
class QMovie;

namespace qor {

class TuImage : public QWidget, public SkinControl {
    Q_OBJECT
public:
    explicit TuImage(QWidget* parent = nullptr);
    ~TuImage() override;

    // The picture as loaded; none when the image holds no graphic.
    const std::optional<PictureData>& Picture() const;
    // The current frame (the first one of an animation that does not run).
    QImage currentImage() const;
    bool animating() const;

    bool setSkinProperty(const QString& name, const FormValue& value) override;
    void Loaded() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setPicture(std::optional<PictureData> picture);
    QRect targetRect(QSize imageSize) const;
    // Takes the decoded picture once it is needed.
    void settle() const;

    mutable std::optional<PictureData> picture_;
    mutable QImage image_;
    mutable std::future<QImage> decoding_;
    QBuffer* gifData_ = nullptr;
    QMovie* movie_ = nullptr;
    bool autoSize_ = false;
    bool center_ = false;
    bool proportional_ = false;
    bool stretch_ = false;
};

} // namespace qor
