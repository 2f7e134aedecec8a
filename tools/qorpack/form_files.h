// Form files on the publisher's side: text forms compiled with their referenced files, and
// skin sources that may be either form.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qorpack {

// Compiles a UTF-8 text form; file references are relative to the text's folder.
std::optional<QByteArray> compileTextForm(const QString& path, QString* error);
// A skin as the .dat carries it: a binary form stream ("TPF0") must read to its end and is
// taken as it is; anything else is compiled as a text form.
std::optional<QByteArray> loadSkinSource(const QString& path, QString* error);

} // namespace qorpack
