// Form files on the publisher's side: text forms compiled with their referenced files, and
// skin sources that may be either form.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace qor {
struct FormObject;
struct FormProperty;
} // namespace qor

namespace qor::pack {

// Compiles a UTF-8 text form; file references are relative to the text's folder, and a
// picture referenced as an image file is stored in the platform's picture form.
Result<QByteArray> compileTextForm(const QString& path);
// A skin as the .dat carries it: a binary form stream ("TPF0") must read to its end and is
// taken as it is; anything else is compiled as a text form.
Result<QByteArray> loadSkinSource(const QString& path);

// What compiling a reference to an image file stores for this property: the platform picture
// form for a skin's picture properties, the file's bytes otherwise.
QByteArray storedFileValue(const FormObject& object, bool isRoot, const QString& property,
                           const QByteArray& bytes);

} // namespace qor::pack
