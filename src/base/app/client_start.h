// The start button's flow as the application object runs it: GameStart with its seams connected
// to the process's state and to the steps of the other subsystems. The seams of steps whose
// subsystem is not connected yet stay empty (see seams()); connecting one is a line here.
#pragma once

#include "launch/game_start.h"
#include "net/http_access.h"

#include <QSize>

#include <functional>
#include <memory>

class QTimer;

namespace qor {

class IDialogs;
class IStatusLine;
class LauncherState;
class TServerInfo;
class TSrvlist;
class UpdateList;
struct SelectedGameServer;
struct SignInState;

// The hand-off file's values of the selected game server and of the server list.
void setServerInputs(ClientEnvInputs& in, const SelectedGameServer& server, const TSrvlist& list);
// The hand-off file's values of the sign-in: the account name, user id and token.
void setSignInInputs(ClientEnvInputs& in, const SignInState& signIn);

class ClientStart {
public:
    // `doHttp` opens the update window; `atCheckVer` is the application object's FAtCheckVer.
    ClientStart(LauncherState& state, TServerInfo& info, IDialogs& dialogs, IStatusLine& status,
                QTimer& miniTimer, bool& atCheckVer, std::function<void()> doHttp);
    ~ClientStart();

    GameStart& flow() { return *flow_; }
    // The seams, for the layer that connects the sign-in, the directory, the settings lists and
    // the self-update steps.
    GameStartSeams& seams() { return flow_->seams(); }
    // The primary screen's size for the hand-off file; 0 x 0 without one.
    std::function<QSize()> screenSize;
    // The seen list (DirMd5.txt) of the update list the start reads; empty without a launcher.
    QString dirMd5Path() const;

private:
    ClientEnvInputs clientEnvInputs() const;

    LauncherState& state_;
    TServerInfo& info_;
    HttpAccess http_; // the window thread's: the client version check blocks input
    std::unique_ptr<UpdateList> updateList_;
    std::unique_ptr<GameStart> flow_;
    QString launcherDir_;
};

} // namespace qor
