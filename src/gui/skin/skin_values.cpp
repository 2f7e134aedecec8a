/*
 * Converts raw skin property values into Qt types. Colours given as a number or as a named
 * constant both pass through fromStored. There, special marks give nothing, a top byte of 0xFF
 * selects a row of the system table, and other values are read as blue-green-red bytes. FontSpec
 * gathers font members one call at a time, pictures are decoded from binary data, and cursors
 * match by code or by name.
 */
#include "skin/skin_values.h"

#include <QBuffer>
#include <QImageReader>

#include <array>

namespace qor::skin {

namespace {

// One named constant and its stored number. colorValue resolves a name by passing that number to
// fromStored.
struct NamedColor {
    const char* name;
    quint32 value; // as the skin stores it
};

// The platform's colour constants: plain colours as 0x00BBGGRR, system colours as 0xFF0000nn.
constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", 0xFF000000},
    {"clBackground", 0xFF000001},
    {"clActiveCaption", 0xFF000002},
    {"clInactiveCaption", 0xFF000003},
    {"clMenu", 0xFF000004},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clMenuText", 0xFF000007},
    {"clWindowText", 0xFF000008},
    {"clCaptionText", 0xFF000009},
    {"clActiveBorder", 0xFF00000A},
    {"clInactiveBorder", 0xFF00000B},
    {"clAppWorkSpace", 0xFF00000C},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clBtnFace", 0xFF00000F},
    {"clBtnShadow", 0xFF000010},
    {"clGrayText", 0xFF000011},
    {"clBtnText", 0xFF000012},
    {"clInactiveCaptionText", 0xFF000013},
    {"clBtnHighlight", 0xFF000014},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clInfoText", 0xFF000017},
    {"clInfoBk", 0xFF000018},
    {"clHotLight", 0xFF00001A},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuBar", 0xFF00001E},
};

// The classic values of the system colours, by index, as 0xRRGGBB.
constexpr std::array<quint32, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0xB5B5B5, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

// Only the low 32 bits are kept. Example: 0xFF00000F has a top byte of 0xFF, so its low byte, 15,
// indexes the system table. An index of 31 or more gives nothing.
std::optional<QColor> fromStored(qint64 stored) {
    const quint32 value = static_cast<quint32>(stored);
    if (value == 0x1FFFFFFF || value == 0x20000000)
        return std::nullopt;
    if ((value & 0xFF000000) == 0xFF000000) {
        const quint32 index = value & 0xFF;
        if (index >= kSystemColors.size())
            return std::nullopt;
        return QColor::fromRgb(kSystemColors[index]);
    }
    // Any top byte other than 0 or 0xFF is no colour.
    if (value & 0xFF000000)
        return std::nullopt;
    return bgrColor(value);
}

} // namespace

// Example: 0x123456 gives red 0x56, green 0x34 and blue 0x12.
QColor bgrColor(quint32 bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Integers go straight to fromStored. Identifiers are matched against the named table without
// regard to case. Any other value type, such as a string, gives nothing.
std::optional<QColor> colorValue(const FormValue& value) {
    if (value.isInteger())
        return fromStored(value.toInteger());
    if (value.type() != FormValueType::Ident)
        return std::nullopt;
    for (const NamedColor& named : kNamedColors)
        if (value.toString().compare(QLatin1StringView(named.name), Qt::CaseInsensitive) == 0)
            return fromStored(named.value);
    return std::nullopt;
}

// Returns true when the member is known and the value has the expected type, even if the value is
// out of range and nothing changes. A known member with the wrong value type falls through to the
// final check and gives false.
bool FontSpec::apply(QStringView member, const FormValue& value) {
    if (member.compare(u"Name", Qt::CaseInsensitive) == 0 && value.isString()) {
        font.setFamilies({value.toString()});
        return true;
    }
    if (member.compare(u"Height", Qt::CaseInsensitive) == 0 && value.isInteger()) {
        // Negative: the character height in pixels; positive: the cell height, which holds the
        // internal leading too.
        const qint64 height = value.toInteger();
        // Example: -16 gives 16 pixels, and 15 gives 15*4/5 = 12 pixels. Zero gives 0, which the
        // range check ignores.
        const qint64 pixels = height < 0 ? -height : height * 4 / 5;
        if (pixels >= 1 && pixels <= 512)
            font.setPixelSize(static_cast<int>(pixels));
        return true;
    }
    if (member.compare(u"Size", Qt::CaseInsensitive) == 0 && value.isInteger()) {
        const qint64 points = value.toInteger() < 0 ? -value.toInteger() : value.toInteger();
        // Points become pixels at 96 per inch, rounded to the nearest by adding half of 72: 10
        // points gives 996/72 = 13 pixels.
        if (points >= 1 && points <= 384)
            font.setPixelSize(static_cast<int>((points * 96 + 36) / 72));
        return true;
    }
    if (member.compare(u"Style", Qt::CaseInsensitive) == 0 && value.type() == FormValueType::Set) {
        const QStringList& styles = value.setElements();
        const auto has = [&styles](QStringView style) {
            return styles.contains(style.toString(), Qt::CaseInsensitive);
        };
        // A style set replaces all four flags, so styles missing from the set are cleared rather
        // than kept.
        font.setBold(has(u"fsBold"));
        font.setItalic(has(u"fsItalic"));
        font.setUnderline(has(u"fsUnderline"));
        font.setStrikeOut(has(u"fsStrikeOut"));
        return true;
    }
    if (member.compare(u"Color", Qt::CaseInsensitive) == 0) {
        // An unresolvable colour such as clNone still counts as applied but leaves colorSet false,
        // so the builder keeps the widget's text colour.
        if (const std::optional<QColor> c = colorValue(value)) {
            color = *c;
            colorSet = true;
        }
        return true;
    }
    // Character set, pitch, orientation and quality change nothing here.
    return member.compare(u"Charset", Qt::CaseInsensitive) == 0 ||
           member.compare(u"Pitch", Qt::CaseInsensitive) == 0 ||
           member.compare(u"Orientation", Qt::CaseInsensitive) == 0 ||
           member.compare(u"Quality", Qt::CaseInsensitive) == 0;
}

std::optional<PictureData> pictureValue(const FormValue& value) {
    if (value.type() != FormValueType::Binary)
        return std::nullopt;
    // Any non-binary value gives nothing without calling decodePicture.
    return decodePicture(value.bytes());
}

QImage pictureImage(const PictureData& picture) {
    QBuffer buffer;
    buffer.setData(picture.image);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The image format is detected from the bytes' content, not from any name.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    // A failed decode comes back as the null image, unconverted.
    if (image.isNull())
        return image;
    // Every decoded image leaves in one premultiplied ARGB format, whatever its source format.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QString identValue(const FormValue& value) {
    return value.type() == FormValueType::Ident ? value.toString() : QString();
}

std::optional<Qt::CursorShape> cursorValue(const FormValue& value) {
    struct Named {
        const char* name;
        qint64 code;
        Qt::CursorShape shape;
    };
    static constexpr Named kCursors[] = {
        {"crArrow", -2, Qt::ArrowCursor},        {"crCross", -3, Qt::CrossCursor},
        {"crIBeam", -4, Qt::IBeamCursor},        {"crSizeAll", -22, Qt::SizeAllCursor},
        {"crSizeNESW", -6, Qt::SizeBDiagCursor}, {"crSizeNS", -7, Qt::SizeVerCursor},
        {"crSizeNWSE", -8, Qt::SizeFDiagCursor}, {"crSizeWE", -9, Qt::SizeHorCursor},
        {"crUpArrow", -10, Qt::UpArrowCursor},   {"crHourGlass", -11, Qt::WaitCursor},
        {"crNo", -18, Qt::ForbiddenCursor},      {"crHandPoint", -21, Qt::PointingHandCursor},
        {"crHelp", -20, Qt::WhatsThisCursor},    {"crAppStart", -19, Qt::BusyCursor},
    };
    for (const Named& named : kCursors) {
        // An integer is compared only with the codes, and anything else only with the names. So
        // -21 and crHandPoint both give the pointing hand, while an unlisted name gives nothing.
        if (value.isInteger() ? value.toInteger() == named.code
                              : identValue(value).compare(QLatin1StringView(named.name),
                                                          Qt::CaseInsensitive) == 0)
            return named.shape;
    }
    return std::nullopt;
}

} // namespace qor::skin
