/*
 * Gathers the values the game client reads at start-up into ClientEnvInputs, turns them into one
 * compact JSON object and writes it, encrypted with the extension block's key, to env.json in the
 * client's folder. fromRecord, fromExtension and readDevice each fill their own group of fields,
 * so their order does not matter. BuildClientEnv then takes the path from gameDir and cocosClient.
 * A shorter object holding only appid, promoteid and oper_mode goes to the game directory's own
 * env.json, and only when that file already exists.
 */
#include "launch/client_env.h"

#include "account/request_text.h"
#include "codec/env_container.h"
#include "datfile/executable_structure.h"
#include "datfile/extension_block.h"
#include "device_identity.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace qor {

namespace {

// Either separator is accepted, so game directories in native or "/" form both join cleanly.
QString withSeparator(const QString& dir) {
    return dir.endsWith(u'/') || dir.endsWith(u'\\') ? dir : dir + u'/';
}

} // namespace

void ClientEnvInputs::fromExtension(const LauncherExtension& extension) {
    payApi = extension.payApi;
    sdkDomain = extension.sdkDomain;
    envKey = extension.envKey;
}

void ClientEnvInputs::fromRecord(const ExecutableStructure& record) {
    appid = record.appid();
    promoter = record.Promoter();
    gameId = record.GameId();
    serverListUrl = record.ServerListURL();
    appKey = record.AppKey();
    sdkAppId = record.SdkAppId();
    sdkAppKey = record.SdkAppKey();
    sdkChannel = record.SdkChannel();
}

// Each call reads the device again through new reader objects; width and height are stored as
// given.
void ClientEnvInputs::readDevice(int width, int height) {
    macAddress = QString::fromStdString(platform::TMacAdressInfo().MacAdrress());
    cpuId = QString::fromStdString(platform::TCPUIDInfo().GetCPUIDstr());
    systemVersion = QString::fromStdString(platform::TPCUserInfo().WindowsVertion());
    screenWidth = width;
    screenHeight = height;
}

QString envFilePath(const QString& gameDir, bool cocosClient) {
    return withSeparator(gameDir) + (cocosClient ? QStringLiteral("QorCoCos/env.json")
                                                 : QStringLiteral("QorVelto/env.json"));
}

QByteArray clientEnvText(const ClientEnvInputs& in) {
    // An empty choice falls back to "1280*800", and the star becomes an "x", so "1920*1080" is
    // written as "1920x1080".
    QString resolution = in.resolution.isEmpty() ? QStringLiteral("1280*800") : in.resolution;
    resolution.replace(u'*', u'x');
    // mainServerId is written twice, under serverId and MainSrvid, and channel is the appid as
    // text (appid 7 gives "7"); oper_mode, boxlogin, gm and sdk_url_upload are fixed values, not
    // inputs.
    const QJsonObject object{
        {QStringLiteral("appid"), in.appid},
        {QStringLiteral("promoteid"), in.promoter},
        {QStringLiteral("resolution"), resolution},
        {QStringLiteral("serverId"), in.mainServerId},
        {QStringLiteral("gameid"), in.gameId},
        {QStringLiteral("oper_mode"), 1},
        {QStringLiteral("modlist"), in.serverListUrl},
        {QStringLiteral("appkey"), in.appKey},
        {QStringLiteral("user_name"), in.userName},
        {QStringLiteral("user_id"), in.userId},
        {QStringLiteral("token"), in.token},
        {QStringLiteral("ip"), in.serverAddress},
        {QStringLiteral("port"), in.serverPort},
        {QStringLiteral("title"), in.serverTitle},
        {QStringLiteral("rsip"), in.resourceHost},
        {QStringLiteral("rsport"), in.resourcePort},
        {QStringLiteral("srvname"), in.serverName},
        {QStringLiteral("res_url"), in.resUrlWin},
        {QStringLiteral("res_ver"), in.resVerPc},
        {QStringLiteral("gmres_url"), in.gmPcResUrl},
        {QStringLiteral("gmres_ver"), in.gmResVerWin},
        {QStringLiteral("boxlogin"), QStringLiteral("0")},
        {QStringLiteral("TargetIp"), in.targetAddress},
        {QStringLiteral("TargetPort"), in.targetPort},
        {QStringLiteral("gm"), 0},
        {QStringLiteral("GaoFangLogo"), in.protectedHost},
        {QStringLiteral("subModID"), in.subModId},
        {QStringLiteral("channel"), QString::number(in.appid)},
        {QStringLiteral("MainSrvid"), in.mainServerId},
        {QStringLiteral("sdk_mac_address"), in.macAddress},
        {QStringLiteral("sdk_device_model"), in.cpuId},
        {QStringLiteral("sdk_device_os"), trimBlanks(in.systemVersion)},
        {QStringLiteral("sdk_display_width"), QString::number(in.screenWidth)},
        {QStringLiteral("sdk_display_height"), QString::number(in.screenHeight)},
        {QStringLiteral("payApi"), in.payApi},
        {QStringLiteral("sdk_domain"), in.sdkDomain},
        {QStringLiteral("sdk_url_upload"), QStringLiteral("/v1/event")},
        {QStringLiteral("sdk_appid"), in.sdkAppId},
        {QStringLiteral("sdk_appkey"), in.sdkAppKey},
        {QStringLiteral("sdkchannel"), in.sdkChannel},
        {QStringLiteral("PcLogoUrl"), in.logoMiniUrl},
        {QStringLiteral("PcLogoName"), in.logoMiniName},
        {QStringLiteral("copyright1_pc"), in.copyright1Pc},
        {QStringLiteral("copyright2_pc"), in.copyright2Pc},
        {QStringLiteral("pc_visible"), in.ageTipsVisible},
        {QStringLiteral("Pc_clickTips"), in.ageTipsClickTips},
    };
    // Compact keeps the whole object on one line with no indentation; this is the plain text
    // handed to the encoder.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Status BuildClientEnv(const ClientEnvInputs& inputs) {
    return WriteEnvFile(envFilePath(inputs.gameDir, inputs.cocosClient), clientEnvText(inputs),
                        inputs.envKey);
}

Status WriteEnvFile(const QString& fileName, QByteArrayView text, const QString& key) {
    // The folder is checked first, so a missing client folder gets its own message and nothing is
    // encoded for a write that cannot succeed.
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("cannot write %1: the folder does not exist").arg(fileName));
    const QByteArray bytes = encodeEnvFile(text, key.toUtf8());
    // QSaveFile writes to a temporary file and only commit() replaces fileName, so a failed open,
    // a short write or a failed commit leaves any earlier env.json as it was.
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return {};
    return fail(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
}

QByteArray updateWindowEnvText(qint32 appid, qint32 promoter) {
    return QJsonDocument(QJsonObject{{QStringLiteral("appid"), appid},
                                     {QStringLiteral("promoteid"), promoter},
                                     {QStringLiteral("oper_mode"), 1}})
        .toJson(QJsonDocument::Compact);
}

Status rewriteUpdateWindowEnv(const QString& gameDir, qint32 appid, qint32 promoter,
                              const QString& key) {
    // This file sits directly in the game directory, not inside QorVelto or QorCoCos.
    const QString fileName = withSeparator(gameDir) + QStringLiteral("env.json");
    // A missing file counts as success: the shorter object only replaces a file that is already
    // there and never creates one.
    if (!QFileInfo::exists(fileName))
        return {};
    return WriteEnvFile(fileName, updateWindowEnvText(appid, promoter), key);
}

} // namespace qor
