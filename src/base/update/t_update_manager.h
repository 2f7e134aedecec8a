// The update manager runs a tool over every enabled item of one download type, in index order,
// and reports each step through its events.
#pragma once

#include "model/update_kinds.h"
#include "update/t_update_tool.h"

#include <QList>

namespace qor {

class TServerInfo;

// One item the manager handled: `target` is where it goes (empty when its path was refused).
struct ItemOutcome {
    QString FileName;
    QString target;
    ToolOutcome outcome;
    QString md5; // the list's MD5 of the item
};

class TUpdateManager {
public:
    explicit TUpdateManager(TServerInfo& AServerInfo) : FServerInfo(AServerInfo) {}

    // Items without a tool (kinds nothing produces) are skipped and not reported.
    QList<ItemOutcome> DownloadBy(TutDownType ADownType);

    QString RARDLLFile;
    QString HomePath;
    TPrintEvent OnPrint;
    TProgressEvent OnProgress;
    TUpdateItemEvent OnBeginUpdateItem;
    TUpdateItemEvent OnEndUpdateItem;
    std::function<void()> OnFileBegin;
    std::function<void()> OnFileEnd;

private:
    TServerInfo& FServerInfo;
    TUpdateTool* FActiveItem = nullptr;
};

} // namespace qor
