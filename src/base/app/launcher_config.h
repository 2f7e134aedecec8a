// The launcher's configuration, read from its .dat file once at start-up into one value: the
// record, the form, the extension block, the required-file entries and the skin block. The
// re-reads that later steps ask for (the start button reads the record afresh) go through the
// same function, with the form decided at start-up.
#pragma once

#include "common/result.h"
#include "datfile/dat_layout.h"
#include "datfile/executable_structure.h"
#include "datfile/extension_block.h"
#include "datfile/required_files.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qor {

struct LauncherConfig {
    QString datPath;
    ExeForm form = ExeForm::Current;
    ExecutableStructure record;
    // The extension block's values, or the built-in ones when the file carries no block of ours.
    LauncherExtension extension = LauncherExtension::defaults();
    bool hasExtensionBlock = false;
    qint64 requiredOffset = 0; // where the required-file entries start
    QList<RequiredFileEntry> requiredFiles;
    QByteArray skinBlock; // the encrypted, compressed skin: the file's first SkinSize bytes
};

// Opens the file once and reads every part; fails with the reason when the file cannot be read
// or is damaged (the same verdict as `qorpack dat show`). `decided` is the form of the first
// read of the process; without one the form is tested.
Result<LauncherConfig> readLauncherConfig(const QString& datPath,
                                          std::optional<ExeForm> decided = std::nullopt);

} // namespace qor
