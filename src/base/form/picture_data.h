// The bytes of a picture property ("Picture.Data" and the like). Two forms are accepted:
// - raw image bytes: a PNG, GIF, JPEG or BMP file, recognised by its signature;
// - the platform picture form: the graphic's class name as a short string (length byte, then
//   the name), then its data, either the image file itself or a 4-byte little-endian length
//   followed by the image file.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qor {

enum class ImageFormat { Png, Gif, Jpeg, Bmp };

struct PictureData {
    ImageFormat format = ImageFormat::Png;
    QByteArray image;     // the image file's bytes
    QString graphicClass; // the platform form's class name; empty for raw image bytes
};

std::optional<ImageFormat> imageFormatOf(QByteArrayView bytes);
// Nothing when the bytes are in neither form.
std::optional<PictureData> decodePicture(QByteArrayView data);
// The platform picture form of an image file, as the platform's own tools store it: the class
// name of its graphic (TPngImage, TGIFImage, TJPEGImage, TBitmap), then the PNG itself, or the
// other formats' length and then the image.
QByteArray encodePicture(ImageFormat format, QByteArrayView image);
// "png", "gif", "jpg", "bmp".
QString imageSuffix(ImageFormat format);

} // namespace qor
