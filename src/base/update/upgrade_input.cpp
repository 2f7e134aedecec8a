#include "update/upgrade_input.h"

#include "model/t_server_info.h"
#include "update/update_addresses.h"

namespace qor {

UpgradeInput UpgradeInput::fromModel(const TServerInfo& info, const UpdateAddresses& addresses) {
    UpgradeInput input;
    input.FirstVer = info.FFirstVer;
    input.FirstZip = info.FFirstDir;
    input.FPathUrl = info.FFPathUrl;
    input.FPathUrlVer = info.FFPathUrlVer;
    input.cocosVersion = info.Modinfo().CoCosPcFristZipVer;
    input.cocosPackageUrl = addresses.FGameClientUrl;
    return input;
}

} // namespace qor
