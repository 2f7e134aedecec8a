/*
 * Ties the edition information, the parsed server list and the flat browser list together. The
 * rowsPending_ flag links parseServerList to appendServerRows, so rows are appended at most once
 * per parse that did not throw.
 */
#include "model/t_server_info.h"

#include "model/json_access.h"

#include <utility>

namespace qor {

// The update entries and the server list get this object as their owner.
TServerInfo::TServerInfo(QString resourceIp)
    : resourceIp_(std::move(resourceIp)), FUpdateItems(std::make_unique<TUpdateItems>(this)),
      FServerList(std::make_unique<TServerList>(this)), FModinfo(std::make_unique<TModinfo>()),
      FSrvlist(std::make_unique<TSrvlist>()) {}

TServerInfo::~TServerInfo() = default;

void TServerInfo::LoadModInfoFromJSONString(const QString& text) {
    if (text.isEmpty())
        return;
    FModinfo->InitModinfo(text);
    // This line is reached only when InitModinfo did not throw, so a failed load keeps the
    // previous FFirstDir.
    FFirstDir = FModinfo->resUrl_pc;
}

void TServerInfo::parseServerList(const QString& text) {
    // The flag is cleared before parsing, so an empty text or a thrown ModelLoadError leaves
    // nothing pending.
    rowsPending_ = false;
    if (text.isEmpty())
        return;
    FSrvlist->InitServerLst(text, resourceIp_);
    rowsPending_ = true;
}

void TServerInfo::appendServerRows() {
    // Clearing the flag here makes a second call without a new parse append nothing.
    if (!std::exchange(rowsPending_, false))
        return;
    // This is still true when applyWhitelist was never called. After applyWhitelist(true) the
    // marked servers are kept and appended; after applyWhitelist(false) they are already gone.
    const bool unchecked = FSrvlist->needsWhitelistCheck();
    for (const auto& group : FSrvlist->groups()) {
        for (qsizetype i = 0; i < group->GetCount(); ++i) {
            const TServerItem_JSON& s = *group->GetItem(i);
            if (unchecked && s.whitelistOnly)
                continue;
            TServerItem& row = *FServerList->Add();
            row.FGroupName = group->FName;
            row.FDisplayName = s.Fsrvname;
            row.FHost = s.Fsrvip;
            row.FGFHost = s.FGfSrvip;
            // A port text that is not a number becomes -1 through toInt's fallback; the resource
            // port below falls back to 0 instead.
            row.FProxyport = json::toInt(s.FproxyPort, -1);
            row.FPort = json::toInt(s.Fport, -1);
            row.FState = json::toInt(s.Fstate, -1);
            row.Fsrvid = s.Fsrvid;
            row.FMainsrvid = QString::number(s.Fmainsrvid);
            row.FResHost = s.FResIP;
            row.FResPort = json::toInt(s.FResPort, 0);
            row.FCoCosPc = s.Fsrvcocospc;
            row.FPcUrlsuffix = s.FPcUrlsuffix;
            row.FcoCosPcUrlsuffix = s.Fthree_urlsuffix;
            row.SetImageIndex(1);
        }
    }
}

void TServerInfo::Clear() {
    // FResFolder, the download values and the parsed edition and server lists are left as they
    // are.
    FUpdateItems->Clear();
    FServerList->Clear();
    FClassicsUI = true;
    FFullScreen = false;
    FVBlank = true;
    FDo3D = true;
    FDisplaySize = ds1024;
    FEnabledMini = false;
}

void TServerInfo::SetResFolder(const QString& folder) {
    FResFolder = folder.isEmpty() ? QStringLiteral("QorResource\\") : folder;
}

} // namespace qor
