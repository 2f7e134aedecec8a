/*
 * Reads the configuration record in one of two ways. LoadExeInfo copies it from state's start-up
 * configuration and logs its key fields. ReadExeInfo reads it afresh from the .dat file in the
 * form decided at start-up.
 */
#include "app/exe_info.h"

#include "app/launcher_config.h"
#include "app/launcher_state.h"
#include "app/log.h"

namespace qor {

void ReadExeInfo(LauncherState& state, ExecutableStructure& record) {
    // Cleared first so that a failed read leaves no earlier values. The failure's reason becomes
    // the termination reason.
    record.clear();
    const Result<LauncherConfig> config = readLauncherConfig(state.datPath, state.config.form);
    if (!config) {
        state.requestTermination(config.error());
        return;
    }
    record = config->record;
}

void LoadExeInfo(LauncherState& state, ExecutableStructure& record) {
    qCInfo(lcConfig).noquote() << "launcher:" << state.exePath;
    record = state.config.record;
    qCInfo(lcConfig).noquote() << "sAppName:" << record.sAppName();
    qCInfo(lcConfig).noquote() << "sHomePage:" << record.text(ExeField::sHomePage);
    qCInfo(lcConfig).noquote() << "sConfigAddress:" << record.text(ExeField::sConfigAddress);
    qCInfo(lcConfig).noquote() << "sGameAddress:" << record.text(ExeField::sGameAddress);
    qCInfo(lcConfig) << "Promoter:" << record.Promoter() << "appid:" << record.appid();
}

} // namespace qor
