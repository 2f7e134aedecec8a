/*
 * Moves the player's settings between the settings file, the GameSettings values and the main
 * window's drop-downs. LoadSettings reads the file through IniFile into GameSettings and the
 * referenced server id, then lets RememberedAccounts read the same file. SaveSettings reopens the
 * file, so other keys survive, overwrites the client keys and saves. The Fill methods populate the
 * boxes and the Change handlers copy the player's picks back. ApplyServerDefaults applies the
 * server's display defaults before LoadSettings runs, so the keys in the file win.
 */
#include "settings/game_settings_flow.h"

#include "codec/ansi_text.h"
#include "common/launcher_view.h"
#include "model/t_server_info.h"
#include "settings/game_settings.h"
#include "settings/ini_file.h"
#include "settings/remembered_accounts.h"
#include "settings/settings_file.h"
#include "settings/settings_log.h"

#include <QFileInfo>

namespace qor {

namespace {

// The download limit as the file holds it; missing means none, and so does a value that is no
// whole number of bytes per second, which would otherwise stall every download.
qint64 readDownloadLimit(const IniFile& file) {
    // A missing key gives 0 without a log entry; only a value that is present but unusable is
    // logged.
    if (!file.valueExists(profile::kClient, profile::kDownloadLimit))
        return 0;
    const QString text = file.readString(profile::kClient, profile::kDownloadLimit, {});
    bool ok = false;
    // With base 10 and the sign check, "-5", "1.5" and "abc" all fall back to 0, and "0" itself
    // also means no limit.
    const qint64 limit = text.toLongLong(&ok, 10);
    if (ok && limit >= 0)
        return limit;
    qCWarning(lcSettings) << "download limit" << text
                          << "is no number of bytes per second; no limit";
    return 0;
}

} // namespace

QStringList GameSettingsFlow::resolutionItems() {
    return {QStringLiteral("1280x800"), QStringLiteral("1920x1080"), QStringLiteral("1024x768"),
            QStringLiteral("800x600")};
}

QStringList GameSettingsFlow::downloadLevelItems() {
    return {QStringLiteral("高速"), QStringLiteral("正常"), QStringLiteral("流畅"),
            QStringLiteral("节能")};
}

GameSettingsFlow::GameSettingsFlow(GameSettings& settings, qint32& selectedServerId)
    : settings_(settings), selectedServerId_(selectedServerId) {}

void GameSettingsFlow::LoadSettings(RememberedAccounts* accounts) {
    const QString& fileName = settings_.fileName;
    // Without this check IniFile::open would give an empty file, and readValues would overwrite
    // every value with its fallback. A directory of that name is rejected as well.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        qCInfo(lcSettings).noquote() << "no settings file" << fileName;
        return;
    }
    const Result<IniFile> file = IniFile::open(fileName);
    if (!file) {
        qCWarning(lcSettings).noquote() << "the settings are not read:" << file.error();
        return;
    }
    readValues(*file);
    // The accounts come from the file already parsed, after the settings, so the file is not read
    // a second time.
    if (accounts)
        accounts->LoadRememberedAccounts(*file);
}

void GameSettingsFlow::readValues(const IniFile& file) {
    // Upper-casing makes "yes" in the file match the "YES" form.
    settings_.fullScreenText =
        file.readString(profile::kConfig, profile::kFullScreen, kDefaultFullScreenText.toString())
            .toUpper();
    settings_.currentAccount = file.readString(profile::kClient, profile::kDefaultAccount, {});
    // A missing key or a non-number gives server id 0.
    selectedServerId_ = file.readInteger(profile::kClient, profile::kDefaultServer, 0);
    settings_.resolutionIndex =
        file.readInteger(profile::kClient, profile::kResolution, kNoResolution);
    // fullScreen is read from the windowed key and is true when the key is absent; SaveSettings
    // writes it back to the same key.
    settings_.fullScreen = file.readBool(profile::kClient, profile::kWindowed, true);
    settings_.verticalSync = file.readBool(profile::kClient, profile::kVerticalSync, true);
    settings_.downloadLimit = readDownloadLimit(file);
    qCInfo(lcSettings) << "settings read: server" << selectedServerId_ << "resolution"
                       << settings_.resolutionIndex << "download limit" << settings_.downloadLimit;
}

Status GameSettingsFlow::SaveSettings() {
    if (settings_.fileName.isEmpty())
        return {};
    // What else the file holds (the remembered accounts, other keys) stays as it is.
    Result<IniFile> file = IniFile::open(settings_.fileName);
    if (!file)
        return fail(QStringLiteral("the settings are not saved: %1").arg(file.error()));
    // When the code page cannot hold the name, the file keeps its earlier default account.
    if (ansiHolds(settings_.currentAccount))
        file->writeString(profile::kClient, profile::kDefaultAccount, settings_.currentAccount);
    else
        qCWarning(lcSettings).noquote() << "the default account is not saved: the ANSI code "
                                           "page cannot hold its name";
    // An existing key keeps its line; a missing key is added to the client section in the order of
    // these calls.
    file->writeInteger(profile::kClient, profile::kDefaultServer, selectedServerId_);
    file->writeInteger(profile::kClient, profile::kResolution, settings_.resolutionIndex);
    file->writeBool(profile::kClient, profile::kWindowed, settings_.fullScreen);
    file->writeBool(profile::kClient, profile::kVerticalSync, settings_.verticalSync);
    // Not writeInteger: a limit kept from the file may not fit 32 bits.
    file->writeString(profile::kClient, profile::kDownloadLimit,
                      QString::number(settings_.downloadLimit));
    // On failure this returns before logging, and IniFile::save leaves the old file in place.
    if (const Status saved = file->save(); !saved)
        return fail(QStringLiteral("the settings are not saved: %1").arg(saved.error()));
    qCInfo(lcSettings).noquote() << "settings saved to" << settings_.fileName;
    return {};
}

void GameSettingsFlow::FillResolutionList(ISettingsBoxes& boxes) {
    if (!boxes.hasResolutionCombobox())
        return;
    const QStringList items = resolutionItems();
    // Example: with four items, index 8 stays 8 and an index from 5 to 7 also becomes 8.
    if (items.size() < settings_.resolutionIndex)
        settings_.resolutionIndex = kNoResolution;
    const qint32 index = settings_.resolutionIndex;
    boxes.setResolutionItems(items, index);
    // Index 8 and negative indexes leave g_sResolution empty.
    settings_.g_sResolution = index >= 0 && index < items.size() ? items[index] : QString();
}

void GameSettingsFlow::FillDownloadLevelList(ISettingsBoxes& boxes) {
    if (!boxes.hasDownloadLevelCombobox())
        return;
    // The level is reset to 2, the third item, whatever was chosen before.
    settings_.g_nXnTask = 2;
    boxes.setDownloadLevelItems(downloadLevelItems(), settings_.g_nXnTask);
}

void GameSettingsFlow::ResolutionComboboxChange(int index, const QString& text) {
    // The box sends -1 when it is cleared; ignoring it keeps the last choice.
    if (index < 0)
        return;
    settings_.resolutionIndex = index;
    settings_.g_sResolution = text;
    qCInfo(lcSettings).noquote() << "resolution chosen:" << index << text;
}

void GameSettingsFlow::XnComboboxChange(int index) {
    if (index < 0)
        return;
    settings_.g_nXnTask = index;
    qCInfo(lcSettings) << "download level chosen:" << index;
}

void ApplyServerDefaults(const QString& text, const TServerInfo& info, GameSettings& settings,
                         const ServerListSteps& steps) {
    // This runs first, so a list that throws leaves the settings untouched.
    steps.loadServerList(text);
    settings.fullScreen = info.FFullScreen;
    settings.verticalSync = info.FVBlank;
    settings.do3D = info.FDo3D;
    // The classic flag can only clear notClassic; a server without the flag leaves the previous
    // value.
    if (info.FClassicsUI)
        settings.notClassic = false;
    // Any other display size leaves the dialog size as it was.
    if (info.FDisplaySize == ds1024) {
        settings.dialogWidth = 1024;
        settings.dialogHeight = 768;
    } else if (info.FDisplaySize == ds800) {
        settings.dialogWidth = 800;
        settings.dialogHeight = 600;
    }
    // Each step may be empty. Because LoadSettings runs after the defaults, the file's full-screen
    // and vertical-sync keys override the server's values.
    if (steps.LoadSettings)
        steps.LoadSettings();
    if (steps.ShowServerList)
        steps.ShowServerList();
}

} // namespace qor
