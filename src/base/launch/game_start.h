// The start button (StartGame) in its two phases. The sign-in phase checks the input, brings the
// client, the launcher and its files up to date and signs the player in; sign-in calls StartGame
// again once the player is accepted, and that call runs the launch phase: launcher.ini, the
// hand-off file, the client process, and the end of the launcher.
//
// The steps other subsystems own are reached through GameStartSeams, which the application layer
// connects; a step left unconnected is skipped (and a value left unconnected reads as empty).
#pragma once

#include "common/result.h"
#include "launch/client_command.h"
#include "launch/client_env.h"

#include "process.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qor {

class IAccountView;
class IDialogs;
class IStatusLine;
class TFileDownManager;
class TServerInfo;
struct GameSettings;

// The process-wide values the start owns.
struct GameStartState {
    // The resource task count handed to the last client started.
    qint32 resTaskCount = 8;
};

struct GameStartSeams {
    // Where the values of the account and directory subsystems live: the sign-in texts' user id
    // and boLoginSucess, the selected game server's title and address.
    QString* userId = nullptr;
    bool* boLoginSucess = nullptr;
    const QString* serverTitle = nullptr;
    const QString* serverAddress = nullptr;

    // Sign-in phase, in its order.
    std::function<void()> rebuildSettingLists;  // both drop-downs; unset: the level is set to 2
    std::function<QString()> readUpdateListUrl; // the record read again: its UpdateListURL
    std::function<void(bool bo)> DoUpdate;
    std::function<void()> ClinetVersionMd5;
    std::function<void()> DoHttp;
    std::function<bool()> UpdateDatFile; // true: the launcher must end for a replacement
    std::function<bool()> UpdateMySelf;
    std::function<Status()> ReleaseRequiredFiles; // a failure stops the start
    std::function<Status()> CreateShortCut;       // a failure is logged only
    std::function<void()> UpdateSysFiles;
    std::function<void()> UpdateBgFiles;
    std::function<void(bool enabled)> enableMiniTimer;
    std::function<void()> clearAtCheckVer;
    std::function<bool(const QString& sID, const QString& sPW)> SendLogin;
    std::function<void(const QString& sid, const QString& spw)> SavePW;

    // Launch phase.
    std::function<ClientEnvInputs()> clientEnvInputs; // the hand-off file's values
    std::function<platform::ProcessStartResult(const platform::ProcessStart&)> startProcess =
        platform::startProcess;
    std::function<void(const QString& reason)> requestTermination;
};

// The start's input check of the typed account and password: the message that refuses them, in
// the order the start checks them; nothing when both are there.
std::optional<QString> typedAccountRefusal(const QString& account, const QString& password);

// How the last StartGame ended, for tools and logs.
struct StartOutcome {
    enum class Kind {
        None,     // nothing ran, or the start is held
        Refused,  // an input check, the client limit or a missing client: the message says why
        Failed,   // a step failed or the client did not start: `reason` says why
        SignedIn, // the sign-in phase ended without a launch
        Launched, // the client was started
    };
    Kind kind = Kind::None;
    QString reason;
};

class GameStart {
public:
    struct Parts {
        const QString& gameDir;     // with a trailing separator
        const QString& launcherDir; // the running launcher's folder, with a trailing separator
        const bool& cocosClientMode;
        GameSettings& settings;
        const QStringList& runningClients;
        TServerInfo& info;
        TFileDownManager& fileDownManager;
        GameStartState& state;
        bool& filesReady; // no system or background update files are pending
    };
    struct Ports {
        IDialogs& dialogs;
        IStatusLine& status;
    };

    // `appTitle` captions the report of a step that failed.
    GameStart(Parts parts, Ports ports, GameStartSeams seams, QString appTitle);

    // The main window's account controls; none before the window exists.
    void setAccountView(IAccountView* view) { accountView_ = view; }
    GameStartSeams& seams() { return seams_; }

    void StartGame();
    const StartOutcome& lastOutcome() const { return outcome_; }
    // The command of the last launch phase that reached the start.
    const ClientCommand& lastCommand() const { return command_; }

private:
    void signInPhase();
    void launchPhase();
    void refuse(const QString& text);
    void failStep(const QString& reason);

    Parts parts_;
    Ports ports_;
    GameStartSeams seams_;
    QString appTitle_;
    IAccountView* accountView_ = nullptr;
    StartOutcome outcome_;
    ClientCommand command_;
};

} // namespace qor
