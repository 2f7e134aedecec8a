/*
 * Drives the start button. StartGame checks that a server is chosen, then either signs in, or
 * launches the client when a user id is present and the sign-in succeeded. Outside work is reached
 * through seams that may be unset and are mostly skipped when they are. Each press leaves its
 * result in outcome_. The sign-in phase runs the update and file steps before SendLogin;
 * launchPhase writes launcher.ini and env.json, starts the process and asks the launcher to end.
 */
#include "launch/game_start.h"

#include "common/dialogs.h"
#include "common/launcher_view.h"
#include "common/status_line.h"
#include "common/texts.h"
#include "model/t_server_info.h"
#include "model/t_update_item.h"
#include "model/t_update_items.h"
#include "settings/game_settings.h"
#include "settings/ini_file.h"
#include "update/t_file_down_manager.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>

namespace qor {

Q_LOGGING_CATEGORY(lcLaunch, "qor.launch")

namespace {

// An unset seam pointer reads as an empty text, so a missing server or user id counts as not
// chosen.
QString valueOf(const QString* value) {
    return value ? *value : QString();
}

} // namespace

std::optional<QString> typedAccountRefusal(const QString& account, const QString& password) {
    // The account is checked first, so with both fields empty only the account message appears.
    if (account.isEmpty())
        return texts::kAccountEmpty.toString();
    if (password.isEmpty())
        return texts::kPasswordEmpty.toString();
    return std::nullopt;
}

GameStart::GameStart(Parts parts, Ports ports, GameStartSeams seams, QString appTitle)
    : parts_(parts), ports_(ports), seams_(std::move(seams)), appTitle_(std::move(appTitle)) {}

void GameStart::StartGame() {
    outcome_ = {};
    if (valueOf(seams_.serverTitle).isEmpty() || valueOf(seams_.serverAddress).isEmpty()) {
        refuse(texts::kChooseServerFirst.toString());
        return;
    }
    // No user id means not signed in yet; a user id with boLoginSucess unset or false counts as a
    // held sign-in, and the press is ignored.
    if (valueOf(seams_.userId).isEmpty())
        signInPhase();
    else if (seams_.boLoginSucess && *seams_.boLoginSucess)
        launchPhase();
    else
        qCInfo(lcLaunch) << "start pressed while the sign-in is held: nothing to do";
}

void GameStart::refuse(const QString& text) {
    qCInfo(lcLaunch) << "start refused:" << text;
    outcome_ = {StartOutcome::Kind::Refused, text};
    // Refusals use the hint caption, while failStep uses the application title.
    ports_.dialogs.messageBox(text, texts::kHintCaption.toString(), IDialogs::Icon::Error,
                              IDialogs::Buttons::Ok);
}

// A step whose failure leaves the start: reported as the platform reports an exception.
void GameStart::failStep(const QString& reason) {
    qCWarning(lcLaunch) << "start stopped:" << reason;
    outcome_ = {StartOutcome::Kind::Failed, reason};
    ports_.dialogs.messageBox(reason, appTitle_, IDialogs::Icon::Error, IDialogs::Buttons::Ok);
}

void GameStart::signInPhase() {
    // Cleared before anything else, so a press that stops early never leaves an earlier success
    // standing.
    if (seams_.boLoginSucess)
        *seams_.boLoginSucess = false;
    // The account edit when the skin has one, else the account drop-down; neither is trimmed.
    QString account;
    QString password;
    if (accountView_) {
        account = accountView_->hasAccountEdit() ? accountView_->accountEditText()
                                                 : accountView_->accountComboboxText();
        password = accountView_->passwordText();
    }
    // Stored even when the refusal below stops the start, including an empty account.
    parts_.settings.currentAccount = account;
    if (const std::optional<QString> refusal = typedAccountRefusal(account, password)) {
        refuse(*refusal);
        return;
    }

    // Without the rebuild seam the download level is forced to 2, which resTaskCount later maps to
    // 8 tasks.
    if (seams_.rebuildSettingLists)
        seams_.rebuildSettingLists();
    else
        parts_.settings.g_nXnTask = 2;

    const auto updateList = [this](bool bo) {
        const QString url = seams_.readUpdateListUrl ? seams_.readUpdateListUrl() : QString();
        if (!url.isEmpty() && !parts_.cocosClientMode && seams_.DoUpdate)
            seams_.DoUpdate(bo);
    };
    // The update list runs twice, with true before the version and HTTP steps and false after
    // them; each run needs a list URL, the non-cocos client and a DoUpdate seam.
    updateList(true);
    if (seams_.ClinetVersionMd5)
        seams_.ClinetVersionMd5();
    if (seams_.DoHttp)
        seams_.DoHttp();
    updateList(false);

    // UpdateMySelf is tried only when UpdateDatFile did not replace anything.
    bool replaced = false;
    if (seams_.UpdateDatFile && seams_.UpdateDatFile())
        replaced = true;
    else if (seams_.UpdateMySelf && seams_.UpdateMySelf())
        replaced = true;
    if (replaced) {
        // The replacement runs once the launcher has ended; the sign-in is still sent.
        if (seams_.requestTermination)
            seams_.requestTermination(QStringLiteral("the launcher or its .dat is replaced"));
    } else {
        // The release, shortcut, download and mini-timer steps run only when nothing is being
        // replaced; a failed release stops the start, while a failed shortcut is only logged.
        if (seams_.ReleaseRequiredFiles) {
            if (const Status released = seams_.ReleaseRequiredFiles(); !released) {
                failStep(released.error());
                return;
            }
        }
        if (seams_.CreateShortCut) {
            if (const Status made = seams_.CreateShortCut(); !made)
                qCWarning(lcLaunch) << "no desktop shortcut:" << made.error();
        }
        const TUpdateItems& items = parts_.info.UpdateItems();
        for (qsizetype i = 0; i < items.Count(); ++i) {
            const TUpdateItem* item = items.GetItem(i);
            // Only enabled items marked dtDownIfNeed are queued here; items of other download
            // types are not added by this step.
            if (item && item->Enable() && item->DownType() == dtDownIfNeed)
                parts_.fileDownManager.Add(item->FileName(), item->Url(), item->DownKind(),
                                           item->Zip(), false, item->Path());
        }
        const int sysFiles = parts_.info.GetSysFileCount();
        const int bgFiles = parts_.info.GetBgFileCount();
        if (!parts_.cocosClientMode) {
            if (sysFiles > 0 && seams_.UpdateSysFiles)
                seams_.UpdateSysFiles();
            if (bgFiles > 0 && seams_.UpdateBgFiles)
                seams_.UpdateBgFiles();
        }
        // filesReady is set only when neither kind of file is pending; otherwise it keeps its
        // value, also in cocos mode, where those updates are skipped.
        if (sysFiles == 0 && bgFiles == 0)
            parts_.filesReady = true;
        if (seams_.enableMiniTimer)
            seams_.enableMiniTimer(parts_.info.FEnabledMini);
        if (seams_.clearAtCheckVer)
            seams_.clearAtCheckVer();
    }

    // A successful sign-in runs the launch phase inside SendLogin; the password is remembered
    // after that.
    const bool handled = seams_.SendLogin && seams_.SendLogin(account, password);
    if (handled && seams_.SavePW)
        seams_.SavePW(account, password);
    // An outcome set while SendLogin ran is kept; only an untouched outcome is filled in from
    // handled.
    if (outcome_.kind == StartOutcome::Kind::None)
        outcome_ = handled ? StartOutcome{StartOutcome::Kind::SignedIn, {}}
                           : StartOutcome{StartOutcome::Kind::Refused,
                                          QStringLiteral("the sign-in was not accepted")};
}

void GameStart::launchPhase() {
    // However this ends, the next press signs in again with what the player has typed since.
    const auto signInAgain = qScopeGuard([this] {
        if (seams_.userId)
            seams_.userId->clear();
    });
    const QString& gameDir = parts_.gameDir;
    const bool cocos = parts_.cocosClientMode;
    // The count 8 only shapes the command so the executable can be located; the real count is
    // worked out below.
    const ClientCommand located = clientCommand(gameDir, cocos, 8);
    if (!QFileInfo(located.executable).isFile()) {
        const QString text = texts::kClientMissing.arg(located.relativeExe);
        qCWarning(lcLaunch) << "no client:" << located.executable;
        outcome_ = {StartOutcome::Kind::Refused, text};
        ports_.status.Print(mtError, text);
        return;
    }
    // At FMaxClient tracked clients, the start is refused.
    if (parts_.runningClients.size() >= parts_.info.FMaxClient) {
        refuse(texts::kNoMoreClients.toString());
        return;
    }
    if (!cocos) {
        // Only the non-cocos client uses launcher.ini; it is taken from the launcher's folder when
        // present there, else from the game directory.
        const QString iniPath = GetLauncherIniPath(parts_.launcherDir, gameDir);
        // A package without the ini folder: made here, as the file is made when missing.
        QDir().mkpath(QFileInfo(iniPath).absolutePath());
        Result<IniFile> ini = IniFile::open(iniPath);
        if (!ini) {
            failStep(QStringLiteral("%1: %2").arg(iniPath, ini.error()));
            return;
        }
        ini->writeString(u"Config", u"FullScreen", parts_.settings.fullScreenText);
        if (const Status saved = ini->save(); !saved) {
            failStep(QStringLiteral("%1: %2").arg(iniPath, saved.error()));
            return;
        }
    }
    // gameDir and cocosClient are set after the seam, so the file goes beside the executable just
    // checked, whatever the seam filled in.
    ClientEnvInputs env = seams_.clientEnvInputs ? seams_.clientEnvInputs() : ClientEnvInputs();
    env.gameDir = gameDir;
    env.cocosClient = cocos;
    if (const Status written = BuildClientEnv(env); !written) {
        failStep(written.error());
        return;
    }
    // Stored in the shared state before the command is built; level 0 gives -res_task 32.
    parts_.state.resTaskCount = resTaskCount(parts_.settings.g_nXnTask);
    command_ = clientCommand(gameDir, cocos, parts_.state.resTaskCount);
    platform::ProcessStart start;
    start.program = command_.executable.toStdString();
    for (const QString& argument : command_.arguments)
        start.arguments.push_back(argument.toStdString());
    start.commandLine = command_.commandLine.toStdString();
    start.workingDir = command_.workingDir.toStdString();
    const platform::ProcessStartResult started = seams_.startProcess(start);
    if (!started.started()) {
        qCWarning(lcLaunch, "the client did not start: %s (%lu)", started.error.c_str(),
                  started.errorCode);
        // NoRunner gets its own message; any other failure shows the general text followed by the
        // error code.
        const bool noRunner = started.failure == platform::ProcessStartResult::Failure::NoRunner;
        const QString text =
            noRunner ? texts::kNoClientRunner.toString()
                     : texts::kClientStartFailed.toString() + QString::number(started.errorCode);
        outcome_ = {StartOutcome::Kind::Failed, text};
        ports_.status.Print(mtError, text);
        return;
    }
    qCInfo(lcLaunch) << "client started:" << command_.commandLine << "in" << command_.workingDir;
    outcome_ = {StartOutcome::Kind::Launched, command_.commandLine};
    // The launcher asks to end only once the client has started.
    if (seams_.requestTermination)
        seams_.requestTermination(QStringLiteral("the game client started"));
}

} // namespace qor
