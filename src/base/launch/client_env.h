// The client hand-off file (env.json): the sign-in result, the chosen server's addresses, the
// edition and SDK settings and a few device facts, as one compact UTF-8 JSON object encrypted
// for the game client (codec/env_container.h).
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace qor {

class ExecutableStructure;
struct LauncherExtension;

// Every value of the file, filled by the application layer from the process-wide values.
struct ClientEnvInputs {
    // Where: the game directory (with or without a trailing separator) and the client kind.
    QString gameDir;
    bool cocosClient = false;
    // The process copy of the configuration record (fromRecord fills these).
    qint32 appid = 0;
    qint32 promoter = 0;
    QString gameId; // the edition's game id in the process copy
    QString serverListUrl;
    QString appKey;
    QString sdkAppId;
    QString sdkAppKey;
    QString sdkChannel;
    // The player's choice; empty means "1280*800".
    QString resolution;
    // The selected game server.
    qint32 mainServerId = 0;
    QString serverTitle;
    QString serverName;
    QString serverAddress;
    qint32 serverPort = 0;
    QString resourceHost;
    qint32 resourcePort = 0;
    QString targetAddress;
    qint32 targetPort = 0;
    qint32 protectedHost = 0; // 1 when the server has a protected host
    // The sign-in texts.
    QString userName;
    QString userId;
    QString token;
    // The server list: the client resource texts and the "custom" values.
    QString resUrlWin;   // FresURL_win
    QString resVerPc;    // FresVerPc
    QString gmPcResUrl;  // FgmPcResURL
    QString gmResVerWin; // FgmResVerWin
    QString copyright1Pc;
    QString copyright2Pc;
    qint32 ageTipsVisible = 0;
    QString ageTipsClickTips;
    // The edition information.
    QString subModId;
    QString logoMiniUrl;
    QString logoMiniName;
    // The device identity and the primary screen.
    QString macAddress;
    QString cpuId;
    QString systemVersion; // trimmed when written
    int screenWidth = 0;
    int screenHeight = 0;
    // The extension block: the two service addresses and the file's key.
    QString payApi;
    QString sdkDomain;
    QString envKey;

    void fromRecord(const ExecutableStructure& record);
    void fromExtension(const LauncherExtension& extension);
    // Reads the device identity (adapter address, processor id, system version) now; the caller
    // measures the primary screen.
    void readDevice(int width, int height);
};

// The client's file: game directory + "QorVelto/env.json" or "QorCoCos/env.json".
QString envFilePath(const QString& gameDir, bool cocosClient);

// The compact JSON text, characters outside ASCII as they are.
QByteArray clientEnvText(const ClientEnvInputs& inputs);

// Writes the file of the client kind. Fails when the client's folder does not exist or the file
// cannot be written; the launch stops then.
Status BuildClientEnv(const ClientEnvInputs& inputs);

// Encrypts the text and replaces the file with it at once (never half-written). Fails when the
// folder does not exist or the file cannot be written.
Status WriteEnvFile(const QString& fileName, QByteArrayView text, const QString& key);

// The update window's shorter object: appid, promoteid and oper_mode.
QByteArray updateWindowEnvText(qint32 appid, qint32 promoter);
// Replaces game directory + "env.json" with the shorter object when that file exists; nothing
// to do otherwise.
Status rewriteUpdateWindowEnv(const QString& gameDir, qint32 appid, qint32 promoter,
                              const QString& key);

} // namespace qor
