/*
 * Recognises image files by their leading signature bytes and converts between raw image files and
 * the platform picture form. decodePicture tries the whole input as a raw image first, then reads
 * a length-prefixed class name and expects a recognised image right after it, or after a 4-byte
 * length. encodePicture writes that prefixed layout, with the length field for every format except
 * PNG.
 */
#include "form/picture_data.h"

#include <QtEndian>

#include <cctype>

namespace qor {

std::optional<ImageFormat> imageFormatOf(QByteArrayView bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return ImageFormat::Png;
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return ImageFormat::Gif;
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return ImageFormat::Jpeg;
    // "BM", then a header whose pixel offset lies inside the data.
    if (bytes.size() >= 26 && bytes.startsWith("BM") &&
        qFromLittleEndian<quint32>(bytes.data() + 10) < quint32(bytes.size()))
        return ImageFormat::Bmp;
    return std::nullopt;
}

std::optional<PictureData> decodePicture(QByteArrayView data) {
    if (const std::optional<ImageFormat> format = imageFormatOf(data))
        return PictureData{*format, data.toByteArray(), QString()};
    if (data.isEmpty())
        return std::nullopt;
    const qsizetype nameSize = static_cast<quint8>(data[0]);
    // A zero length or a name running past the end rejects the data, e.g. a first byte of 9 when
    // the data has only 5 bytes in all.
    if (nameSize == 0 || nameSize + 1 > data.size())
        return std::nullopt;
    const QByteArrayView name = data.sliced(1, nameSize);
    // Only letters, digits and underscores are taken as a class name, so binary data whose first
    // byte happens to fit as a length is not read as the prefixed form.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return std::nullopt;
    const QByteArrayView graphic = data.sliced(1 + nameSize);
    PictureData picture;
    picture.graphicClass = QString::fromLatin1(name);
    // The image follows the name directly, the layout encodePicture writes for PNG.
    if (const std::optional<ImageFormat> format = imageFormatOf(graphic)) {
        picture.format = *format;
        picture.image = graphic.toByteArray();
        return picture;
    }
    if (graphic.size() < 4)
        return std::nullopt;
    // Otherwise a little-endian length must fit in what follows. Only that many bytes are checked
    // and kept, so any bytes after them are ignored.
    const quint32 size = qFromLittleEndian<quint32>(graphic.data());
    const QByteArrayView sized = graphic.sliced(4);
    if (size > quint32(sized.size()))
        return std::nullopt;
    if (const std::optional<ImageFormat> format = imageFormatOf(sized.first(size))) {
        picture.format = *format;
        picture.image = sized.first(size).toByteArray();
        return picture;
    }
    return std::nullopt;
}

QByteArray encodePicture(ImageFormat format, QByteArrayView image) {
    // Bmp and any value outside the enum fall to TBitmap. Each name is far below 256 bytes, so its
    // length fits the single prefix byte.
    const char* graphicClass = format == ImageFormat::Png    ? "TPngImage"
                               : format == ImageFormat::Gif  ? "TGIFImage"
                               : format == ImageFormat::Jpeg ? "TJPEGImage"
                                                             : "TBitmap";
    const QByteArrayView name(graphicClass);
    QByteArray data;
    data.reserve(1 + name.size() + 4 + image.size());
    data += static_cast<char>(name.size());
    data += name;
    // Only non-PNG images get the 4-byte length, matching the two layouts decodePicture accepts
    // after the name.
    if (format != ImageFormat::Png) {
        char size[4];
        qToLittleEndian(static_cast<quint32>(image.size()), size);
        data += QByteArrayView(size, 4);
    }
    data += image;
    return data;
}

QString imageSuffix(ImageFormat format) {
    switch (format) {
    case ImageFormat::Png:
        return QStringLiteral("png");
    case ImageFormat::Gif:
        return QStringLiteral("gif");
    case ImageFormat::Jpeg:
        return QStringLiteral("jpg");
    case ImageFormat::Bmp:
        return QStringLiteral("bmp");
    }
    // Reached only for a value outside the enum.
    return QString();
}

} // namespace qor
