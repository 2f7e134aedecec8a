#include "app/client_app.h"

#include "app/exe_info.h"
#include "app/launcher_state.h"
#include "app/log.h"
#include "common/dialogs.h"
#include "common/texts.h"
#include "model/t_server_info.h"
#include "update/self_update.h"
#include "update/update_files.h"

#include <QTimer>

namespace qor {

TuClientApp::TuClientApp(LauncherState& state, IDialogs& dialogs, QObject* parent)
    : QObject(parent), state_(state), dialogs_(dialogs),
      FServerInfo(std::make_unique<TServerInfo>(state.config.extension.resourceIp)),
      FTimer(new QTimer(this)), FMiniTimer(new QTimer(this)), FconnectNodeTimer(new QTimer(this)) {
    LoadExeInfo(state_, state_.exeInfo);
    state_.selectedServerId = 0;
    state_.mainServerId = 0;
    FTimer->setInterval(10);
    connect(FTimer, &QTimer::timeout, this, &TuClientApp::TimerTimer);
    FMiniTimer->setInterval(1000);
    FconnectNodeTimer->setInterval(100);
}

TuClientApp::~TuClientApp() = default;

void TuClientApp::Open() {
    FTimer->start();
    const QString& account = state_.settings.currentAccount;
    if (FMainForm && FMainForm->hasAccountEdit() && !account.isEmpty()) {
        FMainForm->setAccountEditHelpText(QString());
        FMainForm->setAccountEditText(account);
    }
}

QString TuClientApp::GetTitle(const LauncherState& state) {
    return state.config.record.Title();
}

void TuClientApp::Print(TMessageType messageType, const QString& message) {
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

void TuClientApp::StartGame() {}

void TuClientApp::ConfirmClose() {
    const IDialogs::Answer answer =
        dialogs_.messageBox(texts::kConfirmClose.toString(), state_.windowTitle,
                            IDialogs::Icon::Question, IDialogs::Buttons::YesNo);
    if (answer != IDialogs::Answer::Yes)
        return;
    qCInfo(lcWindow) << "the player closes the launcher";
    emit terminateRequested();
}

void TuClientApp::OpenRegisterPage() {}
void TuClientApp::OpenChangePasswordPage() {}
void TuClientApp::OpenGetBackPasswordPage() {}
void TuClientApp::OpenURL(const QString&) {}
void TuClientApp::ShowSettings() {}
UpgradeResult TuClientApp::DoHttp() {
    return upgradeWindows_ ? qor::DoHttp(*upgradeWindows_, state_.upgradeWindow, upgradeInput())
                           : UpgradeResult();
}

void TuClientApp::RepairClient() {
    if (upgradeWindows_)
        qor::RepairClient(*upgradeWindows_, state_.upgradeWindow, upgradeInput());
}

UpgradeInput TuClientApp::upgradeInput() const {
    UpgradeInput input = UpgradeInput::fromModel(*FServerInfo, state_.updateAddresses);
    input.gameDir = state_.uHomePath; // the game directory once the client is located
    input.cocosMode = state_.cocosClientMode;
    input.appid = state_.exeInfo.appid();
    input.promoter = state_.exeInfo.Promoter();
    input.envKey = state_.config.extension.envKey;
    return input;
}

void TuClientApp::ToggleResolutionList() {
    if (FMainForm && FMainForm->hasResolutionCombobox())
        FMainForm->toggleResolutionList();
}

void TuClientApp::ShowPhoneRegister() {}

void TuClientApp::TreeChangeNode(ITreeNode*) {}
void TuClientApp::TreeMouseDown(ITreeNode*) {}
void TuClientApp::ServerComboboxChange(int) {}
void TuClientApp::ResolutionComboboxChange(int, const QString&) {}
void TuClientApp::XnComboboxChange(int) {}
void TuClientApp::CombboxChange() {}
void TuClientApp::CombboxOnEnter() {}
void TuClientApp::CombboxOnExit() {}
void TuClientApp::imageOnclink() {}
void TuClientApp::PhoneLbMouseDown() {}

void TuClientApp::windowModeSwitchClick(bool on) {
    state_.settings.fullScreenText = on ? QStringLiteral("No") : QStringLiteral("Yes");
}

void TuClientApp::clientSwitchClick(bool on) {
    state_.cocosClientMode = on;
    state_.SrvCoCosPc = on ? 3 : 4;
}

int TuClientApp::GetMaxClient() const {
    return FServerInfo->FMaxClient;
}

bool TuClientApp::PollRunningClients() {
    if (!clientStillActive)
        return false;
    QStringList& clients = state_.runningClients;
    bool showWindow = false;
    for (qsizetype i = clients.size() - 1; i >= 0; --i) {
        bool number = false;
        const qint64 handle = clients[i].toLongLong(&number);
        if (clientStillActive(number ? handle : 0))
            continue;
        clients.removeAt(i);
        if (clients.size() < GetMaxClient())
            showWindow = true;
    }
    return showWindow;
}

void TuClientApp::TimerTimer() {
    // The start-up tick runs once.
    FTimer->stop();
    qCInfo(lcStart) << "start-up tick";
}

void TuClientApp::UpdateSysFiles() {
    if (updateFiles({*FServerInfo, state_.uHomePath, *this, FMainForm}, dtSystem).filesReady)
        state_.filesReady = true;
}

void TuClientApp::UpdateBgFiles() {
    if (updateFiles({*FServerInfo, state_.uHomePath, *this, FMainForm}, dtBackground).filesReady)
        state_.filesReady = true;
}

bool TuClientApp::UpdateDatFile() {
    return SelfUpdate(*FServerInfo, state_.exePath, state_.uHomePath, *this, FMainForm)
        .UpdateDatFile();
}

bool TuClientApp::UpdateMySelf() {
    return SelfUpdate(*FServerInfo, state_.exePath, state_.uHomePath, *this, FMainForm)
        .UpdateMySelf();
}

} // namespace qor
