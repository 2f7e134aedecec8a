#include "app/exe_info.h"

#include "app/launcher_state.h"
#include "app/log.h"
#include "datfile/config_block.h"

#include <QFile>

namespace qor {

void ReadExeInfo(LauncherState& state, ExecutableStructure& record) {
    record.clear();
    QFile file(state.datPath);
    if (!file.open(QIODevice::ReadOnly)) {
        state.requestTermination(
            QStringLiteral("cannot open %1: %2").arg(state.datPath, file.errorString()));
        return;
    }
    QString error;
    if (!readConfigRecord(file, state.exeForm, record, &error))
        state.requestTermination(QStringLiteral("%1: %2").arg(state.datPath, error));
}

void LoadExeInfo(LauncherState& state, ExecutableStructure& record) {
    qCInfo(lcConfig).noquote() << "launcher:" << state.exePath;
    ReadExeInfo(state, record);
    qCInfo(lcConfig).noquote() << "sAppName:" << record.sAppName();
    qCInfo(lcConfig).noquote() << "sHomePage:" << record.text(ExeField::sHomePage);
    qCInfo(lcConfig).noquote() << "sConfigAddress:" << record.text(ExeField::sConfigAddress);
    qCInfo(lcConfig).noquote() << "sGameAddress:" << record.text(ExeField::sGameAddress);
    qCInfo(lcConfig) << "Promoter:" << record.Promoter() << "appid:" << record.appid();
}

} // namespace qor
