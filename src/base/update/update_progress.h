// The progress handlers of the update steps on the main window's two bars: the current file
// and all files. Without a window they do nothing.
#pragma once

#include "common/launcher_view.h"
#include "update/t_update_manager.h"

namespace qor {

class UpdateProgressHandlers {
public:
    explicit UpdateProgressHandlers(IProgressView* bars) : bars_(bars) {}

    void UpdateProgress(qint64 total, qint64 position);
    void UpdateFileBegin();
    void UpdateFileEnd();
    void UpdateItemBegin(qint64 total);
    void UpdateItemEnd();

    // Connects the manager's events to the handlers, and its print event to `print`.
    void connect(TUpdateManager& manager, const TPrintEvent& print);

private:
    IProgressView* bars_;
};

} // namespace qor
