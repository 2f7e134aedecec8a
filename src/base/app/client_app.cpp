/*
 * Builds the launcher's subsystems around one LauncherState and forwards the window's handlers to
 * them. The constructor creates the server model, three timers and the sign-in, account-page,
 * phone-registration, identification and start flows, then fills the start flow's seams with
 * lambdas back into this object, so each flow that continues a start comes back to StartGame here.
 * The server directory exists only while a main window with server controls is set. The start-up
 * tick runs once: it fills the drop-downs, fetches the client kind, locates the game directory
 * and, only if the server information checks out, readies the client.
 */
#include "app/client_app.h"

#include "account/account_dialogs.h"
#include "account/account_pages.h"
#include "account/identification.h"
#include "account/phone_reg_account.h"
#include "account/sign_in.h"
#include "app/client_directory.h"
#include "app/client_start.h"
#include "app/exe_info.h"
#include "app/launcher_state.h"
#include "app/log.h"
#include "app/model_loading.h"
#include "common/dialogs.h"
#include "common/texts.h"
#include "directory/server_browser.h"
#include "directory/server_probe.h"
#include "directory/server_retrieval.h"
#include "launch/client_location.h"
#include "model/t_server_info.h"
#include "settings/account_store.h"
#include "settings/game_settings_flow.h"
#include "settings/remembered_accounts.h"
#include "settings/settings_dialog.h"
#include "update/self_update.h"
#include "update/update_files.h"

#include <QTimer>

namespace qor {

TuClientApp::TuClientApp(LauncherState& state, IDialogs& dialogs, QObject* parent)
    : QObject(parent), state_(state), dialogs_(dialogs),
      FServerInfo(std::make_unique<TServerInfo>(state.config.extension.resourceIp)),
      FTimer(new QTimer(this)), FMiniTimer(new QTimer(this)), FconnectNodeTimer(new QTimer(this)) {
    // No control exists yet: only the values are read.
    settingsFlow().LoadSettings();
    // Fills state_.exeInfo, the record that SignIn, AccountPages and upgradeInput read by
    // reference later.
    LoadExeInfo(state_, state_.exeInfo);
    state_.selectedServerId = 0;
    state_.mainServerId = 0;
    // The start-up tick: Open starts this 10 ms timer and TimerTimer stops it on its first tick.
    FTimer->setInterval(10);
    connect(FTimer, &QTimer::timeout, this, &TuClientApp::TimerTimer);
    // The SMS countdown's one-second tick; it is only started in clientReadyStep, when the server
    // information enables it.
    FMiniTimer->setInterval(1000);
    connect(FMiniTimer, &QTimer::timeout, this, &TuClientApp::PhoneCountdownTick);

    // Reads tickCount_ at each call, so a clock set later through setTickSource still reaches
    // SignIn and PhoneRegAccount.
    const TickSource tickCount = [this] { return tickCount_(); };
    // IUrlOpener is a private base: the flows get this object, whose openUrl forwards to urls_, so
    // setUrlOpener changes where their pages open.
    IUrlOpener& urls = *this;
    signIn_ = std::make_unique<SignIn>(
        SignIn::Parts{state_.signIn, state_.exeInfo, *FServerInfo, state_.accountClient},
        SignIn::Ports{dialogs_, urls}, *FMiniTimer, tickCount);
    // start_ is made further down, but this lambda only runs once construction has finished.
    signIn_->StartGame = [this] { StartGame(); };
    pages_ = std::make_unique<AccountPages>(state_.exeInfo, *FServerInfo, urls, dialogs_);
    // Phone registration asks for its SMS codes through SendPhoneCode, that is through SignIn.
    phoneReg_ = std::make_unique<PhoneRegAccount>(
        state_.accountClient, dialogs_,
        [this](int kind, const QString& phone) { return SendPhoneCode(kind, phone); }, tickCount);
    identification_ = std::make_unique<Identification>(state_.signIn, state_.accountClient,
                                                       dialogs_, state_.windowTitle);
    identification_->StartGame = [this] { StartGame(); };
    // Single-shot, so each start gives one probe after the browser's delay.
    FconnectNodeTimer->setInterval(ServerBrowser::kConnectNodeDelayMs);
    FconnectNodeTimer->setSingleShot(true);
    connect(FconnectNodeTimer, &QTimer::timeout, this, &TuClientApp::ConnectNodeTimer);
    // Checks directory_ at call time, so it does nothing before the main window brings its server
    // controls.
    ShowServerList_ = [this] {
        if (directory_)
            directory_->browser().ShowServerList();
    };
    start_ = std::make_unique<ClientStart>(state_, *FServerInfo, dialogs_, *this, *FMiniTimer,
                                           FAtCheckVer, [this] { DoHttp(); });
    // The start's steps that other subsystems own.
    GameStartSeams& seams = start_->seams();
    // The seams hold addresses into state_.signIn, so the start flow reads the current user id and
    // success flag, not copies.
    seams.userId = &state_.signIn.userId;
    seams.boLoginSucess = &state_.signIn.boLoginSucess;
    seams.rebuildSettingLists = [this] {
        FillResolutionList();
        FillDownloadLevelList();
    };
    seams.SendLogin = [this](const QString& sID, const QString& sPW) {
        return SendLogin(sID, sPW);
    };
    seams.SavePW = [this](const QString& sid, const QString& spw) { SavePW(sid, spw); };
    seams.UpdateDatFile = [this] { return UpdateDatFile(); };
    seams.UpdateMySelf = [this] { return UpdateMySelf(); };
    seams.UpdateSysFiles = [this] { UpdateSysFiles(); };
    seams.UpdateBgFiles = [this] { UpdateBgFiles(); };
}

// Runs while every member still exists; the rest are destroyed after directory_ in reverse
// declaration order.
TuClientApp::~TuClientApp() {
    SaveSettings();
    // The flows hold the window's ports: they go first.
    directory_.reset();
}

// A new flow over the live settings and server id for each call; nothing of it lasts between
// handlers.
GameSettingsFlow TuClientApp::settingsFlow() const {
    return GameSettingsFlow(state_.settings, state_.selectedServerId);
}

// Dereferences FMainForm, so every caller checks it first; like settingsFlow it is rebuilt on each
// call.
RememberedAccounts TuClientApp::rememberedAccounts() const {
    return RememberedAccounts({state_.settings,
                               {state_.directory.link.ResolutionRatio, state_.directory.link.gSrvid,
                                state_.directory.link.comBoxInfo, state_.directory.link.SrvCoCosPc},
                               state_.selectedServerId,
                               store::keyBytes(state_.config.extension.storeKey)},
                              {*FMainForm, dialogs_, state_.windowTitle, ShowServerList_,
                               [this] { FconnectNodeTimer->start(); }});
}

void TuClientApp::LoadSettings() {
    // Remembered accounts load only into a window with a remember-password box.
    if (FMainForm && FMainForm->hasRememberBox()) {
        RememberedAccounts accounts = rememberedAccounts();
        settingsFlow().LoadSettings(&accounts);
    } else {
        settingsFlow().LoadSettings();
    }
}

void TuClientApp::SaveSettings() {
    // A failed save is only logged; nothing is shown to the player.
    if (const Status saved = settingsFlow().SaveSettings(); !saved)
        qCWarning(lcWindow).noquote() << saved.error();
}

void TuClientApp::FillResolutionList() {
    if (FMainForm)
        settingsFlow().FillResolutionList(*FMainForm);
}

void TuClientApp::FillDownloadLevelList() {
    if (FMainForm)
        settingsFlow().FillDownloadLevelList(*FMainForm);
}

void TuClientApp::ApplyServerDefaults(const QString& text) {
    // The list text goes into the server model (the account client may still be null here), then
    // the settings reload and the server list is shown.
    qor::ApplyServerDefaults(text, *FServerInfo, state_.settings,
                             {[this](const QString& list) {
                                  loadServerList(state_, *FServerInfo, list,
                                                 state_.accountClient.get());
                              },
                              [this] { LoadSettings(); }, ShowServerList_});
}

bool TuClientApp::SavLoginInfm(const QString& acount, const QString& Pw, int check) {
    // False without a main window, without saving anything.
    return FMainForm && rememberedAccounts().SavLoginInfm(acount, Pw, check);
}

void TuClientApp::SavePW(const QString& sid, const QString& spw) {
    if (FMainForm)
        rememberedAccounts().SavePW(sid, spw);
}

void TuClientApp::setMainForm(ILauncherView* view, IServerBrowserView* servers) {
    // Both views reach the start flow and the sign-in before the null check, so clearing the
    // window clears them too.
    start_->flow().setAccountView(view);
    signIn_->setView(view, view);
    if (!view) {
        directory_.reset();
        FMainForm = nullptr;
        return;
    }
    FMainForm = view;
    // Only the first window that brings server controls creates the directory, its one view
    // filling five of the directory's window ports; a later window keeps the existing directory.
    if (servers && !directory_)
        directory_ = std::make_unique<ClientDirectory>(
            state_, *FServerInfo, *this,
            DirectoryWindow{*servers, *view, *view, *view, *view, *view}, *FconnectNodeTimer,
            DirectoryHooks{[this] { return FAtCheckVer; },
                           [this](const QString& text) { ApplyServerDefaults(text); },
                           [this] { LoadSettings(); }});
}

bool TuClientApp::CheckServerInfo() {
    return directory_ && directory_->retrieval().CheckServerInfo();
}

void TuClientApp::setAccountDialogs(IAccountDialogs* dialogs) {
    signIn_->setAccountDialogs(dialogs);
    pages_->setAccountDialogs(dialogs);
    // Kept here for ShowPhoneRegister.
    accountDialogs_ = dialogs;
}

void TuClientApp::Open() {
    FTimer->start();
    const QString& account = state_.settings.currentAccount;
    // The remembered account goes in only when the window has an account edit and there is an
    // account; the help text is cleared first.
    if (FMainForm && FMainForm->hasAccountEdit() && !account.isEmpty()) {
        FMainForm->setAccountEditHelpText(QString());
        FMainForm->setAccountEditText(account);
    }
}

QString TuClientApp::GetTitle(const LauncherState& state) {
    return state.config.record.Title();
}

void TuClientApp::Print(TMessageType messageType, const QString& message) {
    // Logged even without a main window.
    qCDebug(lcWindow).noquote() << "status:" << message;
    if (!FMainForm)
        return;
    FMainForm->setStatusText(statusColor(messageType), message);
}

void TuClientApp::PrintEx(const TUpdateItem*, const QString& message) {
    Print(mtNormal, message);
}

void TuClientApp::EnableLoginButtons(bool Enabled) {
    if (FMainForm)
        FMainForm->setLoginButtonsEnabled(Enabled);
}

void TuClientApp::StartGame() {
    // Sign-in, identification and the seams all continue the start through here.
    start_->flow().StartGame();
}

bool TuClientApp::SendLogin(const QString& sID, const QString& sPW) {
    return signIn_->SendLogin(sID, sPW);
}

bool TuClientApp::SendSecLogin(const QString& SecAccountId) {
    return signIn_->SendSecLogin(SecAccountId);
}

bool TuClientApp::SendPhoneCode(int nType, const QString& PhoneNumber) {
    return signIn_->SendPhoneCode(nType, PhoneNumber);
}

void TuClientApp::ConfirmClose() {
    // Only Yes ends the launcher; any other answer leaves it running.
    const IDialogs::Answer answer =
        dialogs_.messageBox(texts::kConfirmClose.toString(), state_.windowTitle,
                            IDialogs::Icon::Question, IDialogs::Buttons::YesNo);
    if (answer != IDialogs::Answer::Yes)
        return;
    qCInfo(lcWindow) << "the player closes the launcher";
    emit terminateRequested();
}

void TuClientApp::OpenRegisterPage() {
    pages_->OpenRegisterPage();
}

void TuClientApp::OpenChangePasswordPage() {
    pages_->OpenChangePasswordPage();
}

void TuClientApp::OpenGetBackPasswordPage() {
    pages_->OpenGetBackPasswordPage();
}

void TuClientApp::OpenURL(const QString& url) {
    // Only a web-address button of the skin calls this: the publisher's own link.
    urls_->openSkinAddress(url);
}

void TuClientApp::ShowSettings() {
    if (settingsDialog_)
        qor::ShowSettings(*settingsDialog_, [this] { SaveSettings(); });
}

static_assert(LauncherExtension::kDefaultConnections == kDefaultDownloadConnections,
              "a .dat without the key must download as a transfer without options does");

TransferOptions TuClientApp::transferOptions() const {
    // Each call reads the current values, so a download limit changed in the settings applies to
    // the next transfer.
    TransferOptions options;
    options.timeouts = state_.timeouts.transfer;
    options.connections = state_.config.extension.downloadConnections;
    options.rateLimit = state_.settings.downloadLimit;
    return options;
}

UpgradeResult TuClientApp::DoHttp() {
    // Without update windows a default UpgradeResult comes back and nothing is printed.
    if (!upgradeWindows_)
        return {};
    return reportUpgrade(qor::DoHttp(*upgradeWindows_, state_.upgradeWindow, upgradeInput(),
                                     transferOptions(), this));
}

void TuClientApp::RepairClient() {
    if (upgradeWindows_)
        reportUpgrade(qor::RepairClient(*upgradeWindows_, state_.upgradeWindow, upgradeInput(),
                                        transferOptions(), this));
}

// The window closes by itself: why nothing was installed stays on the status line.
UpgradeResult TuClientApp::reportUpgrade(UpgradeResult result) {
    // A still-running upgrade and a NotInstalled outcome each print an error; any other outcome
    // prints nothing, and the result passes through unchanged.
    if (result.running)
        Print(mtError, texts::kUpgradeStopped.toString());
    else if (result.outcome == UpgradeOutcome::NotInstalled)
        Print(mtError, upgradeFailureText(result.reason));
    return result;
}

UpgradeInput TuClientApp::upgradeInput() const {
    // The located game directory: empty before, so that nothing lands in the launcher's folder.
    return UpgradeInput::forGame(*FServerInfo, state_.updateAddresses, state_.exeInfo,
                                 state_.location.gameDir, state_.directory.cocosClientMode,
                                 state_.config.extension.envKey);
}

void TuClientApp::ToggleResolutionList() {
    if (FMainForm && FMainForm->hasResolutionCombobox())
        FMainForm->toggleResolutionList();
}

void TuClientApp::ShowPhoneRegister() {
    if (accountDialogs_)
        accountDialogs_->showPhoneRegister();
}

void TuClientApp::TreeChangeNode(ITreeNode*) {
    if (directory_)
        directory_->browser().TreeChangeNode();
}

void TuClientApp::TreeMouseDown(ITreeNode* nodeUnderMouse) {
    if (directory_)
        directory_->browser().TreeMouseDown(nodeUnderMouse);
}

void TuClientApp::ServerComboboxChange(int index) {
    if (directory_)
        directory_->browser().ServerComboboxChange(index);
}

void TuClientApp::ConnectNodeTimer() {
    FconnectNodeTimer->stop();
    if (directory_)
        directory_->browser().ConnectNodeTimer();
}

void TuClientApp::SelectServerNode() {
    if (directory_)
        directory_->browser().SelectServerNode();
}

void TuClientApp::ResolutionComboboxChange(int index, const QString& text) {
    settingsFlow().ResolutionComboboxChange(index, text);
}

void TuClientApp::XnComboboxChange(int index) {
    settingsFlow().XnComboboxChange(index);
}

void TuClientApp::CombboxChange() {
    if (FMainForm)
        rememberedAccounts().CombboxChange();
}

void TuClientApp::CombboxOnEnter() {
    if (FMainForm)
        rememberedAccounts().CombboxOnEnter();
}

void TuClientApp::CombboxOnExit() {
    if (FMainForm)
        rememberedAccounts().CombboxOnExit();
}

void TuClientApp::imageOnclink() {
    if (FMainForm)
        rememberedAccounts().imageOnclink();
}

void TuClientApp::PhoneLbMouseDown() {
    signIn_->PhoneLbMouseDown();
}

void TuClientApp::PhoneCountdownTick() {
    signIn_->PhoneCountdownTick();
}

void TuClientApp::windowModeSwitchClick(bool on) {
    // on stores No in fullScreenText, off stores Yes.
    state_.settings.fullScreenText = on ? QStringLiteral("No") : QStringLiteral("Yes");
}

void TuClientApp::clientSwitchClick(bool on) {
    chooseClientBySwitch(state_.directory, on);
}

int TuClientApp::GetMaxClient() const {
    return FServerInfo->FMaxClient;
}

bool TuClientApp::PollRunningClients() {
    if (!clientStillActive)
        return false;
    QStringList& clients = state_.runningClients;
    bool showWindow = false;
    // Walks backwards so removeAt never shifts an entry still to be checked.
    for (qsizetype i = clients.size() - 1; i >= 0; --i) {
        bool number = false;
        const qint64 handle = clients[i].toLongLong(&number);
        // An entry that is not a number is asked about as handle 0.
        if (clientStillActive(number ? handle : 0))
            continue;
        clients.removeAt(i);
        // With GetMaxClient() 2 and three entries, one ended leaves 2 and shows nothing; a second
        // leaves 1 and sets the flag.
        if (clients.size() < GetMaxClient())
            showWindow = true;
    }
    return showWindow;
}

void TuClientApp::TimerTimer() {
    // The start-up tick runs once.
    FTimer->stop();
    qCInfo(lcStart) << "start-up tick";
    FillResolutionList();
    FillDownloadLevelList();
    if (directory_) {
        ExecutableStructure record = directory_->ReadExeInfo();
        // Runs before locateClientStep, which reads state_.directory.cocosClientMode.
        directory_->retrieval().FetchClientKind(record.ServerListURL());
    }
    locateClientStep();
    // On failure the checks end without the client being restored, the home path set or the
    // countdown timer started.
    if (!CheckServerInfo()) {
        FAtCheckVer = false;
        return;
    }
    clientReadyStep();
}

void TuClientApp::locateClientStep() {
    const LauncherFiles launcher{state_.exePath, state_.datPath, state_.exeInfo.sAppName(),
                                 state_.exeInfo.appid()};
    const LocatedGameDir located = locateGameDir(launcher, state_.directory.cocosClientMode);
    // Stored before the copies are placed; clientReadyStep and upgradeInput read it.
    state_.location.gameDir = located.gameDir;
    qCInfo(lcStart).noquote() << "game directory:" << located.gameDir
                              << (located.inside ? "(the launcher runs inside it)" : "");
    placeLauncherCopies(launcher, located);
}

void TuClientApp::clientReadyStep() {
    const QString& gameDir = state_.location.gameDir;
    restoreClientExecutable(gameDir, state_.directory.cocosClientMode);
    // The home path that the file updates and the self-update work in.
    state_.uHomePath = gameDir;
    if (FServerInfo->FEnabledMini)
        FMiniTimer->start();
    // The checks end before the selection, so the server tree may change its selection from here
    // on.
    FAtCheckVer = false;
    SelectServerNode();
}

void TuClientApp::UpdateSysFiles() {
    // Success sets filesReady; a failed update leaves it as it was.
    if (updateFiles({*FServerInfo, state_.uHomePath, *this, FMainForm, start_->dirMd5Path()},
                    dtSystem)
            .filesReady)
        state_.filesReady = true;
}

void TuClientApp::UpdateBgFiles() {
    if (updateFiles({*FServerInfo, state_.uHomePath, *this, FMainForm, start_->dirMd5Path()},
                    dtBackground)
            .filesReady)
        state_.filesReady = true;
}

bool TuClientApp::UpdateDatFile() {
    // A fresh self-update for each call, bounded by the script time limits.
    SelfUpdate update(*FServerInfo, state_.exePath, state_.uHomePath, *this, FMainForm);
    update.bounds = state_.timeouts.scripts;
    return update.UpdateDatFile();
}

bool TuClientApp::UpdateMySelf() {
    SelfUpdate update(*FServerInfo, state_.exePath, state_.uHomePath, *this, FMainForm);
    update.bounds = state_.timeouts.scripts;
    return update.UpdateMySelf();
}

} // namespace qor
