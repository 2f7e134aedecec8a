// TuClientApp: the application object that owns the launcher's state for the life of the
// process and carries the handlers the window's controls call. It sees the window only through
// ports (the main window as ILauncherView, message boxes as IDialogs); each handler delegates to
// the rules in base, so tests and qorpack build it without a window.
#pragma once

#include "account/tick_count.h"
#include "app/iu_application.h"
#include "common/launcher_view.h"
#include "common/status_line.h"
#include "common/url_opener.h"
#include "launch/open_url.h"
#include "update/upgrade_window_flow.h"

#include <QObject>

#include <functional>
#include <memory>

class QTimer;

namespace qor {

class AccountPages;
class ClientDirectory;
class ClientStart;
class GameSettingsFlow;
class IAccountDialogs;
class IDialogs;
class IServerBrowserView;
class ISettingsDialog;
class ITreeNode;
class Identification;
class LauncherState;
class PhoneRegAccount;
class SignIn;
class RememberedAccounts;
class TServerInfo;
class TUpdateItem;

class TuClientApp : public QObject, public IuApplication, public IStatusLine, private IUrlOpener {
    Q_OBJECT
public:
    // Create: reads the settings file, copies the configuration record read at start-up into
    // the process copy, sets up the timers and the server model.
    TuClientApp(LauncherState& state, IDialogs& dialogs, QObject* parent = nullptr);
    // Destroy: saves the settings.
    ~TuClientApp() override;

    // Called by the main window once it is built: starts the start-up tick and puts the last
    // account into the account edit.
    void Open();
    // Fetches the edition information and starts the server list download (once, from the
    // start-up tick); false when neither an edition naming a list nor the local test servers
    // could be set up, or when the window has no server controls' port.
    bool CheckServerInfo();
    // The Title field of the configuration record read at start-up.
    static QString GetTitle(const LauncherState& state);

    // The status line; nothing happens while there is no main window.
    void Print(TMessageType messageType, const QString& message) override;
    void PrintEx(const TUpdateItem* item, const QString& message);
    // Enables or disables the start and account-page buttons.
    void EnableLoginButtons(bool Enabled);
    // The update window in normal mode (the start button); returns when it has closed.
    UpgradeResult DoHttp();
    // What the update window's transfers run with: the time limits, the publisher's connection
    // ceiling (extension block) and the player's download limit (settings).
    TransferOptions transferOptions() const;
    // The window side's update windows; without them DoHttp and RepairClient do nothing.
    void setUpgradeWindows(IUpgradeWindows* windows) { upgradeWindows_ = windows; }
    // The system and background files into the home directory, with progress on the main
    // window's bars; they set the files-ready flag.
    void UpdateSysFiles();
    void UpdateBgFiles();
    // Self-update; true when a replacement script was started and the launcher must end.
    bool UpdateDatFile();
    bool UpdateMySelf();

    // The buttons' operations.
    void StartGame() override;
    void ConfirmClose() override;
    void OpenRegisterPage() override;
    void OpenChangePasswordPage() override;
    void OpenGetBackPasswordPage() override;
    void OpenURL(const QString& url) override;
    void ShowSettings() override;
    void RepairClient() override; // the update window in repair mode
    void ToggleResolutionList() override;
    void ShowPhoneRegister() override;

    // Handlers the skin load binds to the server browser, the drop-downs and the account
    // controls; the flows behind them fill them in.
    void TreeChangeNode(ITreeNode* node);
    void TreeMouseDown(ITreeNode* nodeUnderMouse);
    void ServerComboboxChange(int index);
    // The connect-node timer's handler: probes the selected server once after a list arrived.
    void ConnectNodeTimer();
    // Selects the selected server's row in every server tree (the end of the start-up tick).
    void SelectServerNode();
    // `index` -1: nothing is selected.
    void ResolutionComboboxChange(int index, const QString& text);
    void XnComboboxChange(int index);
    void CombboxChange();
    void CombboxOnEnter();
    void CombboxOnExit();
    void imageOnclink();
    // The SMS button's mouse-down, and FMiniTimer's tick.
    void PhoneLbMouseDown();
    void PhoneCountdownTick();

    // Sign-in (account/sign_in.h).
    bool SendLogin(const QString& sID, const QString& sPW);
    bool SendSecLogin(const QString& SecAccountId);
    bool SendPhoneCode(int nType, const QString& PhoneNumber);
    // The window-mode switch and the client switch were clicked; `on` is the new state.
    void windowModeSwitchClick(bool on);
    void clientSwitchClick(bool on);

    // The game settings (settings/game_settings_flow.h): the settings file (with the remembered
    // accounts where the window has a remember-password box), the main window's two
    // drop-downs, and the server list handler.
    void LoadSettings();
    void SaveSettings();
    void FillResolutionList();
    void FillDownloadLevelList();
    void ApplyServerDefaults(const QString& text);
    // The remembered accounts (settings/remembered_accounts.h).
    bool SavLoginInfm(const QString& acount, const QString& Pw, int check);
    void SavePW(const QString& sid, const QString& spw);
    // The settings dialog the settings button shows; none: the button does nothing.
    void setSettingsDialog(ISettingsDialog* dialog) { settingsDialog_ = dialog; }
    // What rebuilds the server browser's tree and lists from the server link, run after a server
    // list arrived and when a remembered account is chosen; the directory's browser unless
    // replaced (tests without a window).
    void setShowServerList(std::function<void()> show) { ShowServerList_ = std::move(show); }

    // The largest number of game clients that may run at once.
    int GetMaxClient() const;
    // Drops the running clients that ended; true when one did and fewer than GetMaxClient()
    // still run (the launcher's window comes back then). Without `clientStillActive` nobody can
    // tell, and every entry stays.
    bool PollRunningClients();
    // Whether the client with this process handle still runs; set by whoever starts clients.
    std::function<bool(qint64 handle)> clientStillActive;

    // The web-address buttons' addresses by kind, taken from the skin.
    QString sHomePage;
    QString sPayPage;
    QString sContactPage;

    // The main window, and its server trees and drop-downs; none before it exists and after it
    // is gone. The server directory is made with the first window that brings both.
    void setMainForm(ILauncherView* view, IServerBrowserView* servers = nullptr);
    ILauncherView* mainForm() const { return FMainForm; }
    // The start-up tick has not finished its checks yet: the server tree keeps its selection.
    bool atCheckVer() const { return FAtCheckVer; }
    LauncherState& state() const { return state_; }
    TServerInfo& serverInfo() const { return *FServerInfo; }
    QTimer* timer() const { return FTimer; }
    QTimer* miniTimer() const { return FMiniTimer; }

    // What the window side and the tests hand in: the account dialogs (none: no dialog shows),
    // the page opener (the system's browser unless replaced), the tick count of the SMS
    // countdowns.
    void setAccountDialogs(IAccountDialogs* dialogs);
    void setUrlOpener(IUrlOpener* urls) { urls_ = urls ? urls : &systemUrls_; }
    void setTickSource(TickSource tickCount) { tickCount_ = std::move(tickCount); }
    // The flows and the rules of the account dialogs, for the windows that show them.
    SignIn& signIn() const { return *signIn_; }
    PhoneRegAccount& phoneRegistration() const { return *phoneReg_; }
    Identification& identification() const { return *identification_; }
    QTimer* connectNodeTimer() const { return FconnectNodeTimer; }
    // The server directory; none before the main window brought its server controls.
    ClientDirectory* directory() const { return directory_.get(); }
    // The start button's flow and its seams.
    ClientStart& start() const { return *start_; }

signals:
    // The player confirmed closing: the launcher ends.
    void terminateRequested();

private:
    // The start-up tick; the steps run in this order.
    void TimerTimer();
    // Client location and launcher placement: the game directory and the launcher copies.
    void locateClientStep();
    // After the server information: the client executable restored, the home path, the
    // countdown timer, the end of the checks.
    void clientReadyStep();
    // The flows open pages here, through the opener handed in.
    void openUrl(const QString& url) override { urls_->openUrl(url); }
    GameSettingsFlow settingsFlow() const;
    // Needs the main window.
    RememberedAccounts rememberedAccounts() const;
    // What the update window reads from the process.
    UpgradeInput upgradeInput() const;
    UpgradeResult reportUpgrade(UpgradeResult result);

    LauncherState& state_;
    IDialogs& dialogs_;
    bool FAtCheckVer = true;
    ILauncherView* FMainForm = nullptr;
    ISettingsDialog* settingsDialog_ = nullptr;
    std::function<void()> ShowServerList_;
    std::unique_ptr<TServerInfo> FServerInfo;
    QTimer* FTimer;
    QTimer* FMiniTimer;
    QTimer* FconnectNodeTimer;
    TickSource tickCount_ = systemTickCount;
    SystemUrlOpener systemUrls_;
    IUrlOpener* urls_ = &systemUrls_;
    IAccountDialogs* accountDialogs_ = nullptr;
    std::unique_ptr<SignIn> signIn_;
    std::unique_ptr<AccountPages> pages_;
    std::unique_ptr<PhoneRegAccount> phoneReg_;
    std::unique_ptr<Identification> identification_;
    std::unique_ptr<ClientDirectory> directory_;
    IUpgradeWindows* upgradeWindows_ = nullptr;
    std::unique_ptr<ClientStart> start_;
};

} // namespace qor
