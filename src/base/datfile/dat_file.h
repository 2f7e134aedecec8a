// A whole .dat file: reading all of its parts (inspection) and building one (publisher side).
#pragma once

#include "datfile/dat_layout.h"
#include "datfile/executable_structure.h"
#include "datfile/required_files.h"

#include <QJsonObject>

#include <optional>

class QIODevice;

namespace qor {

struct DatFileInfo {
    ExeForm form = ExeForm::Current;
    ExecutableStructure record;
    std::optional<QJsonObject> extension; // nothing when the block is absent or not ours
    QList<RequiredFileEntry> required;
};

// Reads every part the way the launcher finds them. Fails with `error` set when the file is
// damaged: no configuration block, or sizes and entries that do not fit the file.
std::optional<DatFileInfo> inspectDat(QIODevice& dat, QString* error);

struct RequiredFileSource {
    RequiredFileHeader header; // its size is computed
    QByteArray data;           // the file's bytes, compressed by the builder when asked
};

struct DatContents {
    ExeForm form = ExeForm::Current;
    ExecutableStructure record; // SkinSize and ExtraSize are computed
    QByteArray skin;            // the plain component stream; empty for none
    std::optional<QJsonObject> extension;
    QList<RequiredFileSource> required;
};

// Fails with `error` set when the launcher could not read the result as the asked form.
std::optional<QByteArray> buildDat(const DatContents& contents, QString* error);

} // namespace qor
