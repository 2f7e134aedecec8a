// Values of a skin's properties as Qt values: colours, fonts, pictures, cursors and the
// enumerations the launcher controls take.
#pragma once

#include "form/form_value.h"
#include "form/picture_data.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <optional>

namespace qor::skin {

// A colour value: a number 0x00BBGGRR, a system colour (0xFF0000nn) or a named constant
// (clRed, clBtnFace...). Nothing for clNone, clDefault and what is no colour.
std::optional<QColor> colorValue(const FormValue& value);
// The same for a plain 0x00BBGGRR number.
QColor bgrColor(quint32 bgr);

// A font and its colour, changed one property at a time the way a skin sets "Font.Name",
// "Font.Height" and the like.
struct FontSpec {
    QFont font;
    QColor color;
    bool colorSet = false; // a "Color" member was applied
    // Applies one member of a font object ("Name", "Height", "Size", "Style", "Color"); false
    // for a member it does not know or a value it cannot take.
    bool apply(QStringView member, const FormValue& value);
};

// The picture in a picture property's data, as an image; nothing when it holds none.
std::optional<PictureData> pictureValue(const FormValue& value);
QImage pictureImage(const PictureData& picture);

// Identifier values: the text, or empty when the value is no identifier.
QString identValue(const FormValue& value);
// A cursor (crHandPoint, -21...); nothing for the default cursor and unknown values.
std::optional<Qt::CursorShape> cursorValue(const FormValue& value);

} // namespace qor::skin
