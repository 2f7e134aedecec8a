#include "app/model_loading.h"

#include "account/public_address.h"
#include "app/launcher_state.h"
#include "model/load_error.h"
#include "model/t_server_info.h"
#include "model/whitelist.h"

namespace qor {

namespace {

// Each group is copied only when its has-flag is set, so a list without it leaves the values from
// earlier lists in the state.
void keep(LauncherState& state, const ServerListExtras& extras) {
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
    loadServerList(info, state.whitelist, text, publicAddress,
                   [&state](const ServerListExtras& extras) { keep(state, extras); });
}

void loadServerList(TServerInfo& info, Whitelist& whitelist, const QString& text,
                    IPublicAddress* publicAddress,
                    const std::function<void(const ServerListExtras&)>& keep) {
    if (text.isEmpty())
        return;
    // Used on both the failure and the success path, so whitelist entries and extras parsed before
    // an error still reach the caller.
    const auto keepExtras = [&] {
        whitelist.add(info.Srvlist().extras.whitelist);
        if (keep)
            keep(info.Srvlist().extras);
    };
    try {
        info.parseServerList(text);
    } catch (const ModelLoadError&) {
        keepExtras();
        // Rethrows the same error; appendServerRows is skipped, so no partial rows appear.
        throw;
    }
    keepExtras();
    if (info.Srvlist().needsWhitelistCheck()) {
        // Without a publicAddress, the empty address is what the whitelist is asked about.
        const QString address = publicAddress ? publicAddress->GetIp() : QString();
        info.Srvlist().applyWhitelist(whitelist.contains(address));
    }
    // Rows are appended only after the whitelist verdict has been applied to the list.
    info.appendServerRows();
}

} // namespace qor
