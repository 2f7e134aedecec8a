// The version resource of a Windows program (PE file), read the same way on every system: the
// texts of the string table named by the first language and code page of the translation
// table. Anyone can drop a file in the game directory, so every offset and length is checked
// and only the headers, the resource directory path and the version resource are read.
#pragma once

#include "common/result.h"

#include <QString>

class QIODevice;

namespace qor {

struct PeVersionTexts {
    QString FileDescription;
    QString FileVersion;
};

// Empty texts for a program without a version resource, or without a translation table or
// the text asked for; a failure for a file that is not a PE program or whose resources are
// damaged.
Result<PeVersionTexts> readPeVersionTexts(QIODevice& file);
Result<PeVersionTexts> readPeVersionTexts(const QString& fileName);

// Empty when the file has no such text or cannot be read.
QString GetFileDescription(const QString& fileName);
QString GetFileVersion(const QString& fileName);

} // namespace qor
