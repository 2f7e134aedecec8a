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

class IPublicAddress;
class LauncherState;

enum TDisplaySize { dsNormal, ds1024, ds800 };

class TServerInfo : public TPersistent {
public:
    explicit TServerInfo(LauncherState& state);
    ~TServerInfo() override;

    // Parses the edition information into Modinfo() and copies its resUrl_pc to FFirstDir.
    // Raises ModelLoadError like TModinfo::InitModinfo.
    void LoadModInfoFromJSONString(const QString& text);
    // Parses the server list into Srvlist() and appends one row per listed server to
    // ServerList(), which it does not empty first. Raises ModelLoadError like
    // TSrvlist::InitServerLst, before any row is appended. `publicAddress` may be none.
    void LoadServerListFromJSONString(const QString& text, IPublicAddress* publicAddress);
    // Empties the update entries and the server list and resets the display values.
    void Clear();
    // An empty folder becomes "QorResource\".
    void SetResFolder(const QString& folder);

    int GetFileCount() const { return FUpdateItems->FileCount(); }
    int GetSysFileCount() const { return FUpdateItems->SysFileCount(); }
    int GetBgFileCount() const { return FUpdateItems->BgFileCount(); }
    int GetDownIfNeedFileCount() const { return FUpdateItems->DownIfNeedFileCount(); }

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
    LauncherState& state_;
    std::unique_ptr<TUpdateItems> FUpdateItems;
    std::unique_ptr<TServerList> FServerList;
    std::unique_ptr<TModinfo> FModinfo;
    std::unique_ptr<TSrvlist> FSrvlist;
};

} // namespace qor
