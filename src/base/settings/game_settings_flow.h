// The game settings: read from and written to the settings file, the main window's resolution
// and download-level drop-downs, and the server's display defaults when a server list arrives.
#pragma once

#include "common/result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qor {

class IniFile;
class ISettingsBoxes;
class RememberedAccounts;
class TServerInfo;
struct GameSettings;

class GameSettingsFlow {
public:
    // The items of the main window's drop-downs.
    static QStringList resolutionItems();
    static QStringList downloadLevelItems();
    // The resolution index that means "none selected".
    static constexpr qint32 kNoResolution = 8;

    // `selectedServerId` is the selected server id, the file's default server.
    GameSettingsFlow(GameSettings& settings, qint32& selectedServerId);

    // Reads the settings file into the values; a missing file (or none configured) leaves them
    // as they are. With `accounts` (the main window has a remember-password box) the remembered
    // accounts are read from the same file afterwards.
    void LoadSettings(RememberedAccounts* accounts = nullptr);
    // Writes the six keys of the client section, in their order; the rest of the file stays.
    // The file is replaced only once the new one is complete.
    Status SaveSettings();

    // Every resolution box gets the four resolutions and selects the resolution index (one
    // beyond the list becomes 8); g_sResolution follows the selection.
    void FillResolutionList(ISettingsBoxes& boxes);
    // Every download-level box gets the four levels with "流畅" selected; the level becomes 2.
    void FillDownloadLevelList(ISettingsBoxes& boxes);
    // The drop-downs' change events; `index` -1: nothing is selected, nothing changes.
    void ResolutionComboboxChange(int index, const QString& text);
    void XnComboboxChange(int index);

private:
    void readValues(const IniFile& file);

    GameSettings& settings_;
    qint32& selectedServerId_;
};

// What the arrival of a server list runs besides the settings.
struct ServerListSteps {
    // Loads the list into the server information; raises ModelLoadError when it does not load.
    std::function<void(const QString& text)> loadServerList;
    // Re-reads the settings file (with the remembered accounts where the window has the box).
    std::function<void()> LoadSettings;
    // Fills the server browser.
    std::function<void()> ShowServerList;
};

// The server list handler: loads the list, hands the server information's display defaults to
// the settings (the player's file then overrides the keys it holds) and fills the browser. A
// list that does not load raises ModelLoadError before anything else changes.
void ApplyServerDefaults(const QString& text, const TServerInfo& info, GameSettings& settings,
                         const ServerListSteps& steps);

} // namespace qor
