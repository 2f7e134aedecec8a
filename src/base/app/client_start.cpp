/*
 * Wires the start button's GameStart flow to the process state. The constructor builds the update
 * list for the launcher's folder, then fills a GameStartSeams value with lambdas over state_,
 * info_ and the caller's dialogs, status line, mini timer and check flag, and hands it to the
 * flow. Those lambdas capture this and references to constructor arguments, so all of them must
 * outlive the flow's calls. clientEnvInputs gathers the hand-off file's values whenever the flow
 * asks, so it reflects the state at that moment.
 */
#include "app/client_start.h"

#include "app/exe_info.h"
#include "app/launcher_state.h"
#include "app/log.h"
#include "launch/desktop_shortcut.h"
#include "launch/required_files_release.h"
#include "model/t_server_info.h"
#include "model/t_srvlist.h"
#include "update/client_version_check.h"
#include "update/update_list.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace qor {

ClientStart::ClientStart(LauncherState& state, TServerInfo& info, IDialogs& dialogs,
                         IStatusLine& status, QTimer& miniTimer, bool& atCheckVer,
                         std::function<void()> doHttp)
    : state_(state), info_(info) {
    const QFileInfo launcher(state.exePath);
    // An empty exePath leaves the directory empty. Otherwise "C:/Games/qor.exe" gives "C:/Games/"
    // with the trailing slash added here.
    launcherDir_ = state.exePath.isEmpty() ? QString() : launcher.absolutePath() + u'/';
    updateList_ = std::make_unique<UpdateList>(info, state.updateAddresses, status, launcherDir_,
                                               state.config.extension.updateKey);
    updateList_->setWaitMs(state.timeouts.updateListWait);

    GameStartSeams s;
    s.serverTitle = &state.directory.selected.title;
    s.serverAddress = &state.directory.selected.address;
    // The sign-in, the settings lists and the self-update steps are connected by the
    // application object.
    s.readUpdateListUrl = [this] {
        ExecutableStructure record;
        ReadExeInfo(state_, record);
        state_.updateAddresses.updateListUrl = record.UpdateListURL();
        return state_.updateAddresses.updateListUrl;
    };
    s.DoUpdate = [this](bool bo) { updateList_->DoUpdate(bo); };
    // Each call builds a new check object over http_ and the current update addresses.
    s.ClinetVersionMd5 = [this, &dialogs] {
        ClientVersionCheck(info_, state_.updateAddresses, http_, dialogs)
            .ClinetVersionMd5(state_.directory.cocosClientMode);
    };
    s.DoHttp = std::move(doHttp);
    // Turns the release result into a Status: the per-file outcomes are dropped and only a
    // failure's reason is passed on.
    s.ReleaseRequiredFiles = [this, &status]() -> Status {
        const Result<QList<RequiredFileOutcome>> released = RequiredFilesRelease(status).run(
            state_.datPath, state_.config.form, {state_.uHomePath, info_.FResFolder});
        if (!released)
            return fail(released.error());
        return {};
    };
    // Targets the launcher's file name inside the home path. For example, home "C:/Home/" and exe
    // "D:/x/qor.exe" give "C:/Home/qor.exe".
    s.CreateShortCut = [this] {
        return qor::CreateShortCut(state_.uHomePath + QFileInfo(state_.exePath).fileName(),
                                   state_.exeInfo.sAppName());
    };
    s.enableMiniTimer = [&miniTimer](bool enabled) {
        if (enabled)
            miniTimer.start();
        else
            miniTimer.stop();
    };
    // Writes through a reference to the caller's flag, which must outlive this object.
    s.clearAtCheckVer = [&atCheckVer] { atCheckVer = false; };
    s.clientEnvInputs = [this] { return clientEnvInputs(); };
    // Uses Ending::Done because the work is finished, so the process exits with status 0.
    s.requestTermination = [this](const QString& reason) {
        state_.requestTermination(reason, LauncherState::Ending::Done);
    };

    // s is moved in only after every seam above has been set.
    flow_ = std::make_unique<GameStart>(
        GameStart::Parts{state.uHomePath, launcherDir_, state.directory.cocosClientMode,
                         state.settings, state.runningClients, info, state.fileDownManager,
                         state.gameStart, state.filesReady},
        GameStart::Ports{dialogs, status}, std::move(s), state.windowTitle);
}

ClientStart::~ClientStart() = default;

// Copies field by field, so any ClientEnvInputs field not named here keeps its earlier value.
void setServerInputs(ClientEnvInputs& in, const SelectedGameServer& server, const TSrvlist& list) {
    in.serverTitle = server.title;
    in.serverName = server.name;
    in.serverAddress = server.address;
    in.serverPort = server.port;
    in.resourceHost = server.resHost;
    in.resourcePort = server.resPort;
    in.targetAddress = server.targetAddress;
    in.targetPort = server.targetPort;
    in.protectedHost = server.protectedHost;
    in.resUrlWin = list.FresURL_win;
    in.resVerPc = list.FresVerPc;
    in.gmPcResUrl = list.FgmPcResURL;
    in.gmResVerWin = list.FgmResVerWin;
}

void setSignInInputs(ClientEnvInputs& in, const SignInState& signIn) {
    in.userName = signIn.userName;
    in.userId = signIn.userId;
    in.token = signIn.token;
}

QString ClientStart::dirMd5Path() const {
    return updateList_->dirMd5Path();
}

ClientEnvInputs ClientStart::clientEnvInputs() const {
    ClientEnvInputs in;
    in.fromRecord(state_.exeInfo);
    in.resolution = state_.settings.g_sResolution;
    in.mainServerId = state_.mainServerId;
    // Reads the selected server and the list at call time, so a later choice of server is
    // reflected.
    setServerInputs(in, state_.directory.selected, info_.Srvlist());
    setSignInInputs(in, state_.signIn);
    in.copyright1Pc = state_.copyright1Pc;
    in.copyright2Pc = state_.copyright2Pc;
    in.ageTipsVisible = state_.ageTipsVisible;
    in.ageTipsClickTips = state_.ageTipsClickTips;
    in.subModId = state_.subModId;
    in.logoMiniUrl = state_.logoMiniUrl;
    in.logoMiniName = state_.logoMiniName;
    // Without a screenSize callback the device size is read as 0 x 0.
    const QSize screen = screenSize ? screenSize() : QSize(0, 0);
    in.readDevice(screen.width(), screen.height());
    in.fromExtension(state_.config.extension);
    return in;
}

} // namespace qor
