// The update-list step of the start button (DoUpdate): fetches the list from the update-list
// address and reads it into the server information, taking each entry once per launcher folder
// (DirMd5.txt). It runs on the window thread; only the transfer runs on a worker.
#pragma once

#include "common/flow_timeouts.h"
#include "update/update_list_document.h"
#include "update/update_list_fetch.h"

#include <QString>

namespace qor {

class IStatusLine;
class TServerInfo;
struct UpdateAddresses;

class UpdateList {
public:
    // `launcherDir` holds the running launcher (and DirMd5.txt); `updateKey` is the extension
    // block's update_key (empty: lists are not signed).
    UpdateList(TServerInfo& info, const UpdateAddresses& addresses, IStatusLine& status,
               QString launcherDir, QString updateKey);

    // Raises nothing. The start button calls it with a fresh UpdateListURL in the addresses, and
    // only when that is not empty and the Cocos client mode is off. With `bo` true only the
    // header values are read; with it false the header is read again and new entries are
    // appended. A failed request shows "热更列表访问失败..."
    // in error style; no reply within the wait, an empty reply or a damaged list change nothing
    // further and show nothing.
    void DoUpdate(bool bo);

    // The two halves of DoUpdate, for tools that read one list twice.
    UpdateListFetch fetch() const;
    UpdateListOutcome apply(const UpdateListFetch& fetched, bool bo);

    // DirMd5.txt in the launcher's folder; empty without a folder.
    QString dirMd5Path() const;
    // How long the window waits for the list (the launcher's flow timeouts).
    void setWaitMs(int ms) { waitMs_ = ms; }

private:
    TServerInfo& info_;
    const UpdateAddresses& addresses_;
    IStatusLine& status_;
    QString launcherDir_;
    QString updateKey_;
    int waitMs_ = FlowTimeouts().updateListWait;
};

} // namespace qor
