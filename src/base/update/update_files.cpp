/*
 * Runs one update manager over the items of one download type. The overall bar shows the item
 * count, and each item's text goes to the status line. Once the run is over, the seen list records
 * the MD5 of every item that did not fail. A thrown exception ends the run with an error message
 * and an empty result, and leaves the seen list untouched.
 */
#include "update/update_files.h"

#include "common/status_line.h"
#include "common/texts.h"
#include "model/t_server_info.h"
#include "update/seen_md5_list.h"
#include "update/update_progress.h"

#include <QLoggingCategory>

#include <exception>

namespace qor {

namespace {

Q_LOGGING_CATEGORY(lcUpdateFiles, "qor.update")

} // namespace

UpdateFilesResult updateFiles(const UpdateFilesRun& run, TutDownType type) {
    TUpdateManager manager(run.info);
    manager.HomePath = run.homePath;
    const bool system = type == dtSystem;
    if (run.bars) {
        run.bars->setProgressMaximum(IProgressView::Bar::All, system ? run.info.GetSysFileCount()
                                                                     : run.info.GetBgFileCount());
        run.bars->setProgressPosition(IProgressView::Bar::All, 0);
    }
    UpdateProgressHandlers handlers(run.bars);
    handlers.connect(
        manager, [&run](TUpdateItem&, const QString& text) { run.status.Print(mtNormal, text); });
    UpdateFilesResult result;
    try {
        // If the manager throws, `result.items` is never assigned, so the empty result returned
        // below carries no items and nothing is recorded.
        result.items = manager.DownloadBy(type);
    } catch (const std::exception&) {
        run.status.Print(mtError, texts::kUpdateFilesError.toString());
        return result;
    }
    QStringList done;
    for (const ItemOutcome& item : result.items)
        if (item.outcome.kind != ToolOutcome::Failed)
            done.append(item.md5);
    if (!run.dirMd5Path.isEmpty())
        if (const Status recorded = SeenMd5List::record(run.dirMd5Path, done); !recorded)
            qCWarning(lcUpdateFiles).noquote() << "DirMd5.txt not written:" << recorded.error();
    run.status.Print(mtNormal,
                     system ? texts::kSysFilesDone.toString() : texts::kBgFilesDone.toString());
    // A system run leaves the files unready while background items remain: for example, 3
    // background items give false and 0 give true.
    result.filesReady = !system || run.info.GetBgFileCount() == 0;
    return result;
}

} // namespace qor
