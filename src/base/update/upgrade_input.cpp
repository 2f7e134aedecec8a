#include "update/upgrade_input.h"

#include "model/t_server_info.h"

namespace qor {

UpgradeInput UpgradeInput::fromServerInfo(const TServerInfo& info) {
    UpgradeInput input;
    input.FirstVer = info.FFirstVer;
    input.FirstZip = info.FFirstDir;
    input.FPathUrl = info.FFPathUrl;
    input.FPathUrlVer = info.FFPathUrlVer;
    input.cocosVersion = info.Modinfo().CoCosPcFristZipVer;
    return input;
}

} // namespace qor
