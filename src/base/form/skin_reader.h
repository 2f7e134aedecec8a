// The skin of the main window: the first SkinSize bytes of the .dat file, decoded (the
// configuration cipher with the skin password, then zlib) and read as a form stream.
#pragma once

#include "datfile/dat_layout.h"
#include "form/form_object.h"

#include <QStringList>

#include <optional>

class QIODevice;

namespace qor {

struct SkinReadResult {
    // What was read, also when reading stopped early; unknown classes and properties removed.
    FormObject root;
    bool hasRoot = false;
    QString error;       // why the skin could not be decoded or read to its end
    QStringList skipped; // what the reader left out (unregistered classes, unknown properties)
    bool ok() const { return error.isEmpty(); }
};

// The skin block: reads the configuration record (deciding the file's form when `form` is
// empty) and copies the file's first SkinSize bytes. Nothing with `error` set when the record
// cannot be read or SkinSize does not fit the file.
std::optional<QByteArray> GetSkinStream(QIODevice& dat, std::optional<ExeForm>& form,
                                        QString* error);

// Decodes the block and reads its component stream into a tree.
SkinReadResult ReadSkin(QByteArrayView skinBlock);

} // namespace qor
