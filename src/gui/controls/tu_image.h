// The skin's picture: drawn with its alpha; a GIF animates. A mouse-down drags the window.
#pragma once

#include "controls/skin_control.h"
#include "form/picture_data.h"

#include <QImage>
#include <QWidget>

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
    const std::optional<PictureData>& Picture() const { return picture_; }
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

    std::optional<PictureData> picture_;
    QImage image_;
    QBuffer* gifData_ = nullptr;
    QMovie* movie_ = nullptr;
    bool autoSize_ = false;
    bool center_ = false;
    bool proportional_ = false;
    bool stretch_ = false;
};

} // namespace qor
