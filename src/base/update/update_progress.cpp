/*
 * Forwards an update manager's file and item events to a progress view's two bars: Current follows
 * the file or item under way, and All moves on by one each time a file or item ends. connect
 * installs lambdas that capture this, so the handlers object must outlive the manager's use of
 * those events. With a null view, every handler returns at once.
 */
#include "update/update_progress.h"

namespace qor {

using Bar = IProgressView::Bar;

void UpdateProgressHandlers::UpdateProgress(qint64 total, qint64 position) {
    if (!bars_)
        return;
    bars_->setProgressMaximum(Bar::Current, total);
    bars_->setProgressPosition(Bar::Current, position);
}

void UpdateProgressHandlers::UpdateFileBegin() {
    if (!bars_)
        return;
    // A file starts at 0 of 100 until a progress event brings its real total.
    bars_->setProgressMaximum(Bar::Current, 100);
    bars_->setProgressPosition(Bar::Current, 0);
}

void UpdateProgressHandlers::UpdateFileEnd() {
    if (!bars_)
        return;
    // Filling Current shows the file as complete even when the last progress event reported less
    // than the total.
    bars_->fillProgress(Bar::Current);
    bars_->advanceProgress(Bar::All);
}

void UpdateProgressHandlers::UpdateItemBegin(qint64 total) {
    if (bars_)
        bars_->setProgressMaximum(Bar::Current, total);
}

void UpdateProgressHandlers::UpdateItemEnd() {
    if (bars_)
        bars_->advanceProgress(Bar::All);
}

void UpdateProgressHandlers::connect(TUpdateManager& manager, const TPrintEvent& print) {
    manager.OnFileBegin = [this] { UpdateFileBegin(); };
    manager.OnFileEnd = [this] { UpdateFileEnd(); };
    manager.OnPrint = print;
    manager.OnProgress = [this](TUpdateItem&, qint64 total, qint64 position) {
        UpdateProgress(total, position);
    };
    manager.OnBeginUpdateItem = [this](TUpdateItem&, qint64 total) { UpdateItemBegin(total); };
    manager.OnEndUpdateItem = [this](TUpdateItem&, qint64) { UpdateItemEnd(); };
}

} // namespace qor
