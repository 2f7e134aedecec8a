#include "app/model_loading.h"

#include "account/public_address.h"
#include "app/launcher_state.h"
#include "model/load_error.h"
#include "model/t_server_info.h"

namespace qor {

namespace {

void keep(LauncherState& state, const ServerListExtras& extras) {
    state.whitelist.add(extras.whitelist);
    if (extras.hasCustom) {
        state.copyright1Pc = extras.copyright1Pc;
        state.copyright2Pc = extras.copyright2Pc;
    }
    if (extras.hasAgeTips) {
        state.ageTipsVisible = extras.ageTipsVisible;
        state.ageTipsClickTips = extras.ageTipsClickTips;
    }
}

} // namespace

void loadEdition(LauncherState& state, TServerInfo& info, const QString& text) {
    if (text.isEmpty())
        return;
    info.LoadModInfoFromJSONString(text);
    const EditionExtras& extras = info.Modinfo().extras;
    if (extras.hasSubMod)
        state.subModId = extras.subModId;
    if (extras.hasLogoMini) {
        state.logoMiniUrl = extras.logoMiniUrl;
        state.logoMiniName = extras.logoMiniName;
    }
}

void loadServerList(LauncherState& state, TServerInfo& info, const QString& text,
                    IPublicAddress* publicAddress) {
    if (text.isEmpty())
        return;
    try {
        info.parseServerList(text);
    } catch (const ModelLoadError&) {
        keep(state, info.Srvlist().extras);
        throw;
    }
    keep(state, info.Srvlist().extras);
    if (info.Srvlist().needsWhitelistCheck()) {
        const QString address = publicAddress ? publicAddress->GetIp() : QString();
        info.Srvlist().applyWhitelist(state.whitelist.contains(address));
    }
    info.appendServerRows();
}

} // namespace qor
