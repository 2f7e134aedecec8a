// The client version check (ClinetVersionMd5): for the Cocos client, fetches the client's
// version file and sets the Cocos client version and the address of its package, which the
// update window compares and downloads. For the Velto client it does nothing.
#pragma once

namespace qor {

class HttpAccess;
class IDialogs;
class TServerInfo;
struct UpdateAddresses;

class ClientVersionCheck {
public:
    // `http` is the window thread's access point: the request blocks the window's input.
    ClientVersionCheck(TServerInfo& info, UpdateAddresses& addresses, HttpAccess& http,
                       IDialogs& dialogs);

    // `cocosClientMode` is the process-wide Cocos client mode flag. True when the version file
    // was fetched and read. Outside the Cocos client mode, or when the selected server's suffix
    // is empty or "null", nothing changes. Otherwise the package and engine addresses are
    // cleared first; a failed request shows "当前版本存在资源！" ("异常code1", error icon).
    bool ClinetVersionMd5(bool cocosClientMode);

private:
    TServerInfo& info_;
    UpdateAddresses& addresses_;
    HttpAccess& http_;
    IDialogs& dialogs_;
};

} // namespace qor
