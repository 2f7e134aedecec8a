// The process-wide values of the launcher, in one object passed by reference. It sits at the
// top of base: no subsystem below app includes it; loaders return what they read and the
// application layer keeps it here.
#pragma once

#include "account/qor_game_sdk.h"
#include "account/sign_in_state.h"
#include "app/launcher_config.h"
#include "common/flow_timeouts.h"
#include "datfile/executable_structure.h"
#include "directory/directory_state.h"
#include "launch/client_location.h"
#include "launch/game_start.h"
#include "model/whitelist.h"
#include "settings/game_settings.h"
#include "update/t_file_down_manager.h"
#include "update/update_addresses.h"
#include "update/update_window_state.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qor {

class LauncherState {
public:
    QString exePath; // the launcher's own executable
    QString datPath; // its companion .dat file

    // The configuration read once at start-up (launcher_config.h).
    LauncherConfig config;
    // The process copy of the configuration record, with the two server ids that follow it.
    ExecutableStructure exeInfo;
    qint32 selectedServerId = 0;
    qint32 mainServerId = 0;

    // Home directory with a trailing separator: empty until the main window exists.
    QString uHomePath;
    QString windowTitle;
    QString mutexName;

    // From the edition information, for the client hand-off file: the sub-edition id and the
    // small logo.
    QString subModId;
    QString logoMiniUrl;
    QString logoMiniName;
    // From the server list's "custom" object, for the client hand-off file.
    QString copyright1Pc;
    QString copyright2Pc;
    qint32 ageTipsVisible = 0;
    QString ageTipsClickTips;
    // The addresses that may see servers in state 5 and enter servers in maintenance.
    Whitelist whitelist;
    UpdateAddresses updateAddresses;

    // Every time limit of the flows (the product's values; tests shorten them).
    FlowTimeouts timeouts;

    // The player's choices (settings file, main window).
    GameSettings settings;
    // The server directory's values: the selected game server, the selected-server link (with
    // the client choice of the client switch), the resolved addresses, the Cocos client mode
    // flag and the probe's connection fields.
    DirectoryState directory;
    // The account service client, made by the edition information (ServerRetrieval).
    std::unique_ptr<TQorGameSdk> accountClient;
    // The game clients started, as process handles in decimal.
    QStringList runningClients;
    // The update window's worker, which may outlive its window, and the on-demand file
    // registry the start button fills.
    UpdateWindowState upgradeWindow;
    TFileDownManager fileDownManager;
    // No system or background update files are pending (the start button's update steps).
    bool filesReady = false;
    // What the start button keeps: the client's resource task count.
    GameStartState gameStart;

    // The sign-in texts and flags.
    SignInState signIn;
    // The game directory, found by the start-up tick.
    GameLocation location;

    // The launcher must end: the first reason is kept (and logged once); `onTermination`, when
    // set, ends the message loop. A failure ends the process with status 1; the launcher's work
    // being done (the client started, a replacement waiting for it to end) with 0.
    enum class Ending { Failure, Done };
    void requestTermination(const QString& reason, Ending ending = Ending::Failure);
    bool terminationRequested() const { return !terminationReason_.isNull(); }
    const QString& terminationReason() const { return terminationReason_; }
    Ending ending() const { return ending_; }
    std::function<void()> onTermination;

private:
    QString terminationReason_;
    Ending ending_ = Ending::Failure;
};

} // namespace qor
