/*
 * Builds the update window's input copy from the server information and the update addresses.
 * forGame starts from fromModel and adds the per-game fields, so both paths carry the same list
 * and edition values.
 */
#include "update/upgrade_input.h"

#include "datfile/executable_structure.h"
#include "model/t_server_info.h"
#include "update/update_addresses.h"

namespace qor {

UpgradeInput UpgradeInput::fromModel(const TServerInfo& info, const UpdateAddresses& addresses) {
    UpgradeInput input;
    input.FirstVer = info.FFirstVer;
    input.FirstZip = info.FFirstDir;
    input.FPathUrl = info.FFPathUrl;
    input.FPathUrlVer = info.FFPathUrlVer;
    // The Cocos version comes from the edition information, but its package address comes from the
    // update addresses.
    input.cocosVersion = info.Modinfo().CoCosPcFristZipVer;
    input.cocosPackageUrl = addresses.FGameClientUrl;
    return input;
}

UpgradeInput UpgradeInput::forGame(const TServerInfo& info, const UpdateAddresses& addresses,
                                   const ExecutableStructure& record, const QString& gameDir,
                                   bool cocosMode, const QString& envKey) {
    UpgradeInput input = fromModel(info, addresses);
    input.gameDir = gameDir;
    input.cocosMode = cocosMode;
    // The appid and Promoter are taken from the record now, so later changes to the record do not
    // reach this copy.
    input.appid = record.appid();
    input.promoter = record.Promoter();
    input.envKey = envKey;
    return input;
}

} // namespace qor
