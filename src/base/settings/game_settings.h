// The player's choices: kept in the settings file, shown in the main window's drop-downs and
// switches and in the settings dialog, handed to the game client. The settings subsystem's part
// of the launcher's state.
#pragma once

#include <QString>

namespace qor {

// The full-screen text before the player chooses, also when the settings file has none: the
// launcher never writes it there, so one value keeps every start alike.
inline constexpr QStringView kDefaultFullScreenText = u"YES";

struct GameSettings {
    // The settings file (GetSettingsFileName); empty: nothing is read or written.
    QString fileName;

    // "YES"/"NO" as read from the file (upper-cased), "Yes"/"No" from the window-mode switch;
    // written into the client's launcher.ini.
    QString fullScreenText = kDefaultFullScreenText.toString();
    // The last account typed in the main window; the file's default account.
    QString currentAccount;
    // Index into the resolution list; 8 means no selection.
    qint32 resolutionIndex = 8;
    // The selected resolution ("1280x800"); empty when none is selected.
    QString g_sResolution;
    // Download level: index into "高速", "正常", "流畅", "节能".
    qint32 g_nXnTask = 2;
    // Bytes per second over all connections of one download (the key "下载限速"); 0: no limit.
    qint64 downloadLimit = 0;

    // Kept in the settings file only: full screen (the key "窗口化") and vertical sync.
    bool fullScreen = false;
    bool verticalSync = true;
    // Kept in memory only, for the settings dialog.
    bool do3D = true;
    bool notClassic = false;
    qint32 dialogWidth = 1024;
    qint32 dialogHeight = 768;
};

} // namespace qor
