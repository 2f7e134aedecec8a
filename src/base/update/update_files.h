// The system and background files of the start button: one manager run over the items of one
// download type into the launcher's home directory, with progress on the main window's bars.
#pragma once

#include "common/launcher_view.h"
#include "update/t_update_manager.h"

namespace qor {

class IStatusLine;
class TServerInfo;

struct UpdateFilesRun {
    TServerInfo& info;
    QString homePath; // uHomePath
    IStatusLine& status;
    IProgressView* bars; // none without a window
    QString dirMd5Path;  // the seen list the installed and current items go into; empty: none
};

// UpdateSysFiles (dtSystem) and UpdateBgFiles (dtBackground): prints the closing message and
// says whether the files are now ready (background: always; system: when there are no
// background items). What became of each item is returned for tools.
struct UpdateFilesResult {
    bool filesReady = false;
    QList<ItemOutcome> items;
};
UpdateFilesResult updateFiles(const UpdateFilesRun& run, TutDownType type);

} // namespace qor
