// The launcher's model of what it serves: the edition information, the parsed server list and
// its flat form for the browser, and the update entries and version values the update steps
// fill.
#pragma once

#include "model/persistent.h"
#include "model/t_modinfo.h"
#include "model/t_server_list.h"
#include "model/t_srvlist.h"
#include "model/t_update_items.h"
#include "model/update_kinds.h"

#include <memory>

namespace qor {

enum TDisplaySize { dsNormal, ds1024, ds800 };

class TServerInfo : public TPersistent {
public:
    // `resourceIp` is the resource-server address every loaded server gets.
    explicit TServerInfo(QString resourceIp = QString());
    ~TServerInfo() override;

    // Parses the edition information into Modinfo() and copies its resUrl_pc to FFirstDir.
    // Raises ModelLoadError like TModinfo::InitModinfo.
    void LoadModInfoFromJSONString(const QString& text);

    // Loading a server list takes three steps, so that no network request happens inside the
    // parse (app/model_loading.h runs them for the launcher):
    // 1. parseServerList: TSrvlist::InitServerLst into Srvlist(); raises ModelLoadError, and
    //    the flat list is not touched then;
    // 2. when Srvlist().needsWhitelistCheck(), the caller asks for the player's address and
    //    calls Srvlist().applyWhitelist;
    // 3. appendServerRows: one row per parsed server appended to ServerList(), which is not
    //    emptied first. Servers still waiting for the whitelist check are left out. It appends
    //    only after a parse that succeeded, once: an empty text or a failed load adds nothing.
    void parseServerList(const QString& text);
    void appendServerRows();
    // Empties the update entries and the server list and resets the display values.
    void Clear();
    // An empty folder becomes "QorResource\".
    void SetResFolder(const QString& folder);

    int GetFileCount() const { return FUpdateItems->FileCount(); }
    int GetSysFileCount() const { return FUpdateItems->SysFileCount(); }
    int GetBgFileCount() const { return FUpdateItems->BgFileCount(); }
    int GetDownIfNeedFileCount() const { return FUpdateItems->DownIfNeedFileCount(); }

    const QString& resourceIp() const { return resourceIp_; }

    TUpdateItems& UpdateItems() { return *FUpdateItems; }
    const TUpdateItems& UpdateItems() const { return *FUpdateItems; }
    TServerList& ServerList() { return *FServerList; }
    const TServerList& ServerList() const { return *FServerList; }
    TModinfo& Modinfo() { return *FModinfo; }
    const TModinfo& Modinfo() const { return *FModinfo; }
    TSrvlist& Srvlist() { return *FSrvlist; }
    const TSrvlist& Srvlist() const { return *FSrvlist; }

    QString FResFolder;
    bool FClassicsUI = true;
    bool FFullScreen = false;
    bool FVBlank = true;
    bool FDo3D = true;
    TDisplaySize FDisplaySize = ds1024;
    bool FEnabledMini = false;
    // The launcher's own new version.
    bool FLoginVerZip = false;
    QString FLoginVerMD5;
    TupDownKind FLoginVerKind = dkHttp;
    QString FLoginVerURL;
    QString FLoginVerFile;
    // The new .dat file.
    bool FDatVerZip = false;
    QString FDatVerMD5;
    TupDownKind FDatVerKind = dkHttp;
    QString FDatVerURL;
    QString FDatVerFile;
    quint8 FMaxClient = 3; // game clients at once
    QString FFirstDir;
    QString FFirstVer;
    QString FFPathUrl;
    QString FFPathUrlVer;
    // The selected server's download suffixes.
    QString FFInnerPcUrlsuffix;
    QString FFInnercocosPcUrlsuffix;

private:
    QString resourceIp_;
    bool rowsPending_ = false; // a parsed list waits for appendServerRows
    std::unique_ptr<TUpdateItems> FUpdateItems;
    std::unique_ptr<TServerList> FServerList;
    std::unique_ptr<TModinfo> FModinfo;
    std::unique_ptr<TSrvlist> FSrvlist;
};

} // namespace qor
