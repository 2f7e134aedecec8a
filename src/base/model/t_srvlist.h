// The parsed server list: its groups with their servers and the list's own values.
#pragma once

#include "model/t_server_group_item.h"

#include <QString>

#include <memory>
#include <vector>

namespace qor {

class IPublicAddress;
class LauncherState;

class TSrvlist {
public:
    QString FresURL;
    QString FsceneURL;
    QString FgmResURL;
    QString FresVer;
    QString Frefer;
    QString FsrvRoot; // root of the servers' host names
    QString FgmPcResURL;
    QString FgmResVerWin;
    QString FresURL_win;
    QString FresVerPc;
    struct {
        qint32 hideCopyright = 0;
    } Fcustom;

    // Parses the server list; an empty text changes nothing. The groups are emptied first and
    // stay empty when the text is no JSON object. Raises ModelLoadError when "serverGroup" or
    // "serverData" is missing, or "custom" has no "agetipsImage" object; what was read before
    // stays. The whitelist and the "custom" texts go to `state`; servers in state 5 are listed
    // only when `publicAddress` (none: unknown) reports a white-listed address.
    void InitServerLst(const QString& text, LauncherState& state, IPublicAddress* publicAddress);

    const std::vector<std::unique_ptr<TServerGroupItem>>& Groups() const { return FGroup; }
    qsizetype GroupCount() const { return static_cast<qsizetype>(FGroup.size()); }
    void ClearGroups() { FGroup.clear(); }

private:
    std::vector<std::unique_ptr<TServerGroupItem>> FGroup;
};

} // namespace qor
