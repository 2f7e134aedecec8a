// The parsed server list: its groups with their servers and the list's own values.
#pragma once

#include "model/t_server_group_item.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qor {

// What a server list gives the process beside the model, read by the client hand-off file and
// the whitelist check. Parts stay unset when the document lacks them or a load fails first.
struct ServerListExtras {
    QStringList whitelist;  // the "whitelist" entries as they stand
    bool hasCustom = false; // "custom" was there: its copyright texts were read
    QString copyright1Pc;
    QString copyright2Pc;
    bool hasAgeTips = false; // ... and its "agetipsImage" object
    qint32 ageTipsVisible = 0;
    QString ageTipsClickTips;
};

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

    ServerListExtras extras; // of the last document parsed; the caller keeps them

    // Parses the server list; an empty text changes nothing. The groups are emptied first and
    // stay empty when the text is no JSON object. Raises ModelLoadError when "serverGroup" or
    // "serverData" is missing, or "custom" has no "agetipsImage" object; what was read before
    // stays. Every server gets `resourceIp` as its resource address. Servers in state 5 are
    // listed but marked: they wait for the whitelist check (applyWhitelist).
    void InitServerLst(const QString& text, const QString& resourceIp);

    // A listed server waits for the whitelist check: only then does the caller need the
    // player's public address.
    bool needsWhitelistCheck() const { return whitelistPending_; }
    // The whitelist check: the waiting servers stay when the player's address is white-listed
    // and go otherwise.
    void applyWhitelist(bool admitted);

    const std::vector<std::unique_ptr<TServerGroupItem>>& groups() const { return FGroup; }

private:
    std::vector<std::unique_ptr<TServerGroupItem>> FGroup;
    bool whitelistPending_ = false;
};

} // namespace qor
