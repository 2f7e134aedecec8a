// A whole .dat file: reading its parts (the launcher's start-up and qorpack share this reader,
// so both reach the same verdict on a damaged file) and building one (publisher side).
#pragma once

#include "common/result.h"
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
    qint64 requiredOffset = 0; // where the required-file entries start: SkinSize + ExtraSize
    QList<RequiredFileEntry> required;
};

// Reads the configuration record, the extension block and the required-file entries. Fails
// when the file is damaged: no configuration block, SkinSize and ExtraSize that do not fit the
// file, or entries that run past the configuration tail. `decided` is the form decision of an
// earlier read (the form is tested without one).
Result<DatFileInfo> readDatFile(QIODevice& dat, std::optional<ExeForm> decided = std::nullopt);

// The first SkinSize bytes of a file that readDatFile accepted.
Result<QByteArray> readSkinBlock(QIODevice& dat, const DatFileInfo& info);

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

// Fails when the launcher could not read the result as the asked form.
Result<QByteArray> buildDat(const DatContents& contents);

} // namespace qor
