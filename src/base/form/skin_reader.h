// The skin of the main window: the first SkinSize bytes of the .dat file (the configuration
// read keeps them, launcher_config.h; readSkinBlock in datfile/dat_file.h reads them), decoded
// (the configuration cipher with the skin password, then zlib) and read as a form stream.
#pragma once

#include "form/form_object.h"

#include <QStringList>

namespace qor {

struct SkinReadResult {
    // What was read, also when reading stopped early; unknown classes and properties removed.
    FormObject root;
    bool hasRoot = false;
    QString error;       // why the skin could not be decoded or read to its end
    QStringList skipped; // what the reader left out (unregistered classes, unknown properties)
    bool ok() const { return error.isEmpty(); }
};

// Decodes the block and reads its component stream into a tree.
SkinReadResult ReadSkin(QByteArrayView skinBlock);

} // namespace qor
