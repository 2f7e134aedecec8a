// The edition information: the game id, the address of the server list, the client download
// addresses and the pages of the edition.
#pragma once

#include <QString>

namespace qor {

// What the edition information gives the process beside the model: the sub-edition id and the
// small logo, both read by the client hand-off file.
struct EditionExtras {
    bool hasSubMod = false; // the first "subMod" element was there
    QString subModId;
    bool hasLogoMini = false; // ... and carried a "logo_mini" object
    QString logoMiniUrl;
    QString logoMiniName;
};

struct TModDateItem {
    QString id;
    QString name;
    QString logo;
    QString srvlist; // address of the server list
    QString gameid;
    QString winURL;
    QString noticeURL;
    QString homeURL;
    QString helpURL;
    QString verifyURL; // address of the account pages
    // No document fills these.
    QString LoginURL;
    QString LoginVerMD5;
    QString LoginVerFile;
    quint8 LoginZip = 0;
    QString UpgradeSet;
    qint32 pcGradeSetting = 0;
};

class TModinfo {
public:
    QString resURL;
    QString resVer;
    QString refer;
    qint32 urlsuffix = 0;
    qint32 currVersion = 0;
    qint32 reviewVersion = 0;
    TModDateItem ModeItemAray; // the first element of "modData"
    QString resUrl_pc;
    qint32 cocospc = 0; // 1: the edition uses the Cocos client
    QString FPcVersionURL;
    QString FOutSidePc_urlsuffix;
    QString FPcVersionURLTime;
    QString CoCosPc_Version_Url;
    QString CoCosPc_Version_Url_Time;
    QString FOutSideCoCosPc_urlsuffix;
    QString CoCosPcFristZipVer; // set by the client version check
    EditionExtras extras;       // of the last document parsed; the caller keeps them

    // Parses the edition information; an empty text changes nothing, a text that is no JSON
    // object takes nothing. Raises ModelLoadError when "modData", or the "subMod" array of its
    // first element, is missing; what was read before stays.
    void InitModinfo(const QString& text);

    const QString& GetGameID() const { return ModeItemAray.gameid; }
    const QString& GetServerLstUrl() const { return ModeItemAray.srvlist; }
    void SetServerLstUrl(const QString& url) { ModeItemAray.srvlist = url; }
    const QString& GetverifyUrl() const { return ModeItemAray.verifyURL; }
    const QString& GetNoticeUrl() const { return ModeItemAray.noticeURL; }
    const QString& GetHomeUrl() const { return ModeItemAray.homeURL; }
    const QString& GetHelpUrl() const { return ModeItemAray.helpURL; }
    const QString& GetWinUrl() const { return ModeItemAray.winURL; }
    const QString& GetLoginUrl() const { return ModeItemAray.LoginURL; }
    const QString& GetLoginVerMD5() const { return ModeItemAray.LoginVerMD5; }
    const QString& GetLoginVerFile() const { return ModeItemAray.LoginVerFile; }
    bool GetLoginZip() const { return ModeItemAray.LoginZip == 1; }
};

} // namespace qor
