// The player's choices that other steps read: kept in the settings file, shown in the main
// window's drop-downs and switches, handed to the game client.
#pragma once

#include <QString>

namespace qor {

struct GameSettings {
    // "YES"/"NO" as read from the file (upper-cased), "Yes"/"No" from the window-mode switch.
    QString fullScreenText = QStringLiteral("YES");
    // The last account typed in the main window.
    QString currentAccount;
    // Index into the resolution list; 8 means no selection.
    qint32 resolutionIndex = 8;
    // The selected resolution ("1280x800"); empty when none is selected.
    QString g_sResolution;
    // Download level: index into the download-level list.
    qint32 g_nXnTask = 2;
};

} // namespace qor
