// The settings file: where it is and the sections and keys the launcher keeps in it.
#pragma once

#include <QString>
#include <QStringView>

namespace qor {

namespace profile {

inline constexpr QStringView kConfig = u"Config";
inline constexpr QStringView kFullScreen = u"FullScreen";
inline constexpr QStringView kClient = u"客户端";
inline constexpr QStringView kDefaultAccount = u"默认账号";
inline constexpr QStringView kDefaultServer = u"默认服务器";
inline constexpr QStringView kResolution = u"分辨率";
inline constexpr QStringView kWindowed = u"窗口化"; // holds the full-screen flag
inline constexpr QStringView kVerticalSync = u"垂直同步";
inline constexpr QStringView kDownloadLimit = u"下载限速"; // bytes per second; 0: none
// The remembered-account store.
inline constexpr QStringView kStoreSection = u"UerID";
inline constexpr QStringView kStoreKey = u"pams";

} // namespace profile

// The settings file of the launcher with this title: the title + ".ini" in the settings folder
// of the platform layer (Windows: the user's temporary folder in its long form; elsewhere a
// folder only the user can enter). Path separators in the title become "_", so that the title
// never names another folder. Empty when there is no settings folder.
QString GetSettingsFileName(const QString& title);
// The same in a given folder.
QString settingsFileIn(const QString& folder, const QString& title);

} // namespace qor
