/*
 * Ties the update-list step together. fetch hands the address, key and wait to the worker fetch.
 * apply turns a failed or silent fetch into a log line, or passes the text to applyUpdateList with
 * this launcher's DirMd5.txt and logs how far the read got. The object keeps references to the
 * server information, the addresses and the status line, so all three must outlive it.
 */
#include "update/update_list.h"

#include "common/status_line.h"
#include "common/texts.h"
#include "model/t_server_info.h"
#include "update/update_addresses.h"

#include <QDir>
#include <QLoggingCategory>

namespace qor {

namespace {

Q_LOGGING_CATEGORY(lcUpdateList, "qor.update")

const char* describe(UpdateListRead read) {
    // Maps each read stage to a short log phrase; the empty return after the switch is reached
    // only for a value outside the enum.
    switch (read) {
    case UpdateListRead::Empty:
        return "empty reply, nothing read";
    case UpdateListRead::NotAnObject:
        return "nothing read";
    case UpdateListRead::SeenListUnread:
        return "stopped before the launcher and .dat values";
    case UpdateListRead::HeaderOnly:
        return "header read";
    case UpdateListRead::WrongShape:
        return "stopped in the entries";
    case UpdateListRead::SeenListUnsaved:
        return "entries taken, DirMd5.txt not written";
    case UpdateListRead::Complete:
        return "header and entries read";
    }
    return "";
}

} // namespace

UpdateList::UpdateList(TServerInfo& info, const UpdateAddresses& addresses, IStatusLine& status,
                       QString launcherDir, QString updateKey)
    : info_(info), addresses_(addresses), status_(status), launcherDir_(std::move(launcherDir)),
      updateKey_(std::move(updateKey)) {}

QString UpdateList::dirMd5Path() const {
    // Without a launcher folder the path is empty, and that empty path goes unchanged to the seen
    // list's load and save.
    return launcherDir_.isEmpty() ? QString()
                                  : QDir(launcherDir_).filePath(QStringLiteral("DirMd5.txt"));
}

UpdateListFetch UpdateList::fetch() const {
    qCInfo(lcUpdateList).noquote() << "fetching the update list" << addresses_.updateListUrl;
    return fetchUpdateList(addresses_.updateListUrl, updateKey_, waitMs_);
}

UpdateListOutcome UpdateList::apply(const UpdateListFetch& fetched, bool bo) {
    switch (fetched.kind) {
    case UpdateListFetch::Kind::Failed:
        qCWarning(lcUpdateList).noquote()
            << "update list" << addresses_.updateListUrl << "failed:" << fetched.reason;
        status_.Print(mtError, texts::kUpdateListFailed.toString());
        // The default outcome reads as Empty, so for callers of apply a failed fetch looks like an
        // empty reply.
        return {};
    case UpdateListFetch::Kind::NoReply:
        qCWarning(lcUpdateList).noquote()
            << "update list" << addresses_.updateListUrl << "ignored:" << fetched.reason;
        return {};
    case UpdateListFetch::Kind::Text:
        break;
    }
    const UpdateListOutcome outcome = applyUpdateList(info_, fetched.text, bo, dirMd5Path());
    // A non-empty reason marks a read that stopped early and is logged as a warning. The count is
    // every update item held so far, including those from earlier lists.
    if (outcome.reason.isEmpty())
        qCInfo(lcUpdateList).noquote() << "update list:" << describe(outcome.read) << "with"
                                       << info_.UpdateItems().Count() << "items in all";
    else
        qCWarning(lcUpdateList).noquote()
            << "update list:" << describe(outcome.read) << "-" << outcome.reason;
    return outcome;
}

void UpdateList::DoUpdate(bool bo) {
    apply(fetch(), bo);
}

} // namespace qor
