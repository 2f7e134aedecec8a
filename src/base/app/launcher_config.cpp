/*
 * Opens the .dat file once and reads its header parts, then its skin block. Each failure returns a
 * reason prefixed with the path. On success the parts are gathered into one LauncherConfig.
 */
#include "app/launcher_config.h"

#include "app/log.h"
#include "datfile/dat_file.h"

#include <QFile>

namespace qor {

Result<LauncherConfig> readLauncherConfig(const QString& datPath, std::optional<ExeForm> decided) {
    qCInfo(lcConfig).noquote() << "reading the configuration:" << datPath;
    QFile file(datPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open %1: %2").arg(datPath, file.errorString()));
    Result<DatFileInfo> info = readDatFile(file, decided);
    if (!info)
        return fail(QStringLiteral("%1: %2").arg(datPath, info.error()));
    Result<QByteArray> skin = readSkinBlock(file, *info);
    if (!skin)
        return fail(QStringLiteral("%1: %2").arg(datPath, skin.error()));

    LauncherConfig config;
    config.datPath = datPath;
    config.form = info->form;
    config.record = std::move(info->record);
    // Without an extension block, the defaults from the struct's initializer stay and
    // hasExtensionBlock stays false.
    if (info->extension) {
        config.extension = LauncherExtension::fromJson(*info->extension);
        config.hasExtensionBlock = true;
    }
    config.requiredOffset = info->requiredOffset;
    config.requiredFiles = std::move(info->required);
    config.skinBlock = std::move(*skin);
    return config;
}

} // namespace qor
